/*
 * Builds the descriptive parts of a PDF that sit outside its pages: the information dictionary,
 * hung on the trailer, and the viewer settings, put into the catalogue. Entries are collected
 * first and reach a document only when they are applied, so they must be set before that call.
 * Applying leaves the collected entries as they are, so one set can serve several output
 * documents. The viewer settings keep no state here and come wholly from the arguments.
 */
#include "pdflib/PdfInfo_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfParameters_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>

#include <ctime>

namespace {

// The trailing Z marks UTC, so the text does not depend on the machine's time zone. The
// deterministic form is a constant, which keeps the clock out of the output.
std::string pdfDate(bool deterministic)
{
    if (deterministic)
        return "D:20000101000000Z";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
    return text;
}

QPDFObjectHandle name(const std::string& text)
{
    return QPDFObjectHandle::newName("/" + text);
}

} // namespace

void PdfInfo::set(const std::string& key, const std::string& utf8Value)
{
    // These keys are refused because apply decides them itself: a caller's Producer or
    // CreationDate would be overwritten there without notice.
    if (key.empty() || key == "Producer" || key == "CreationDate" || key == "ModDate")
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Document information \"" + key + "\" cannot be set");
    // Setting a key again replaces its value in place, so each key is held once. Keys are compared
    // exactly, case included, and carry no leading slash.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = utf8Value;
            return;
        }
    }
    m_entries.emplace_back(key, utf8Value);
}

void PdfInfo::apply(QPDF& pdf, bool deterministic) const
{
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : m_entries)
        info.replaceKey("/" + key, QPDFObjectHandle::newUnicodeString(value));
    // Every file carries it, every split part too: kept short.
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Velmora PDF library"));
    // A new document has not been modified: a modification date equal to
    // the creation date would only add bytes to every file (every split part).
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(pdfDate(deterministic)));
    // The trailer refers to the dictionary as an indirect object, as PDF requires for /Info.
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
}

void pdfApplyViewerOptions(QPDF& pdf, const PdfParameters& parameters, const std::string& pageLayout,
                           const QPDFObjectHandle& firstPage, double firstPageTop)
{
    QPDFObjectHandle root = pdf.getRoot();
    static const std::map<std::string, std::string> layouts = {
        {"singlepage", "SinglePage"},         {"onecolumn", "OneColumn"},     {"twocolumnleft", "TwoColumnLeft"},
        {"twocolumnright", "TwoColumnRight"}, {"twopageleft", "TwoPageLeft"}, {"twopageright", "TwoPageRight"},
    };
    // A name missing from the table, the empty one included, leaves the catalogue's entry
    // untouched.
    if (auto layout = layouts.find(pageLayout); layout != layouts.end())
        root.replaceKey("/PageLayout", name(layout->second));

    static const std::map<std::string, std::string> modes = {
        {"none", "UseNone"},
        {"bookmarks", "UseOutlines"},
        {"thumbnails", "UseThumbs"},
        {"fullscreen", "FullScreen"},
    };
    if (auto mode = modes.find(parameters.openMode); mode != modes.end())
        root.replaceKey("/PageMode", name(mode->second));

    if (!parameters.openActionFit.empty()) {
        if (firstPage.isInitialized()) {
            const double top = firstPageTop;
            QPDFObjectHandle destination = QPDFObjectHandle::newArray();
            // The page must be an indirect object for the destination to hold a reference to it.
            destination.appendItem(firstPage);
            const std::string& fit = parameters.openActionFit;
            if (fit == "fitwidth" || fit == "fitvisiblewidth") {
                destination.appendItem(name(fit == "fitwidth" ? "FitH" : "FitBH"));
                // At most two decimals, trailing zeros dropped: a top of 841.8898 gives [page
                // /FitH 841.89], 842 gives 842.
                destination.appendItem(QPDFObjectHandle::newReal(top, 2, true));
            } else if (fit == "fitheight" || fit == "fitvisibleheight") {
                destination.appendItem(name(fit == "fitheight" ? "FitV" : "FitBV"));
                destination.appendItem(QPDFObjectHandle::newInteger(0));
            } else {
                // Any other non-empty value ends up as FitB, without an error.
                destination.appendItem(name(fit == "fitwindow" ? "Fit" : "FitB"));
            }
            root.replaceKey("/OpenAction", destination);
        }
    }

    QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
    const std::pair<const char*, bool> switches[] = {
        {"/HideToolbar", parameters.hideToolbar},
        {"/HideMenubar", parameters.hideMenubar},
        {"/HideWindowUI", parameters.hideWindowUI},
        {"/DisplayDocTitle", parameters.displayDocTitle},
    };
    for (const auto& [key, on] : switches) {
        // Switches that are off are left out, since PDF takes false as their default; with none
        // on, no dictionary is written.
        if (on)
            preferences.replaceKey(key, QPDFObjectHandle::newBool(true));
    }
    if (!preferences.getKeys().empty())
        root.replaceKey("/ViewerPreferences", preferences);

    if (!parameters.base.empty()) {
        QPDFObjectHandle uri = QPDFObjectHandle::newDictionary();
        uri.replaceKey("/Base", QPDFObjectHandle::newString(parameters.base));
        root.replaceKey("/URI", uri);
    }
}
