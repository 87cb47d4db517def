/*
 * Turns parameters given as a name with a text or a number into the typed fields of PdfParameters.
 * Names are compared in lower case, and set() takes the text ones while setValue() takes the
 * numeric ones; neither knows the names of the other. The helpers check a text and return its
 * typed form or throw, so a field is assigned only after its value has passed. Setting a parameter
 * again replaces what it held before.
 */
#include "pdflib/PdfParameters_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

[[noreturn]] void badValue(std::string_view key, std::string_view value, std::string_view expected)
{
    pdfFail(PdfErrParameter, PdfLibError::Category::Internal,
            "Bad value \"" + std::string(value) + "\" for parameter \"" + std::string(key) + "\": expected "
                + std::string(expected));
}

bool booleanValue(std::string_view key, std::string_view value)
{
    const std::string word = pdfLowered(value);
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    badValue(key, value, "true or false");
}

// Returns the keyword in lower case however it was written, so later comparisons need only one
// spelling; `keywords` must be in lower case themselves.
std::string keywordValue(std::string_view key, std::string_view value, std::initializer_list<std::string_view> keywords)
{
    const std::string word = pdfLowered(value);
    if (std::find(keywords.begin(), keywords.end(), word) != keywords.end())
        return word;
    std::string expected = "one of";
    for (std::string_view k : keywords)
        expected.append(" ").append(k);
    badValue(key, value, expected);
}

// Reads words separated by blanks into one set of bits. A repeated word changes nothing, and an
// empty or blank text gives 0, which denies nothing.
unsigned permissionBits(std::string_view value)
{
    static const std::pair<std::string_view, unsigned> words[] = {
        {"noprint", PdfParameters::NoPrint},       {"nomodify", PdfParameters::NoModify},
        {"nocopy", PdfParameters::NoCopy},         {"noannots", PdfParameters::NoAnnots},
        {"noassemble", PdfParameters::NoAssemble}, {"noaccessible", PdfParameters::NoAccessible},
        {"noforms", PdfParameters::NoForms},       {"nohiresprint", PdfParameters::NoHiresPrint},
    };
    unsigned bits = 0;
    size_t pos = 0;
    const std::string text = pdfLowered(value);
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n", pos);
        // Only blanks were left behind the last word.
        if (start == std::string::npos)
            break;
        // Behind the last word no blank is found and the search gives npos, the largest size_t;
        // the minimum turns that into the end of the text.
        const size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        const std::string_view word = std::string_view(text).substr(start, end - start);
        const auto known =
            std::find_if(std::begin(words), std::end(words), [&](const auto& entry) { return entry.first == word; });
        if (known == std::end(words))
            badValue("permissions", word,
                     "noprint, nomodify, nocopy, noannots, noassemble, noaccessible, "
                     "noforms or nohiresprint");
        bits |= known->second;
        pos = end;
    }
    return bits;
}

} // namespace

void PdfParameters::set(std::string_view keyText, std::string_view value)
{
    const std::string key = pdfLowered(keyText);
    if (key == "compatibility") {
        const std::string level = keywordValue(key, value, {"1.3", "1.4", "1.5", "1.6"});
        // The keyword check guarantees three characters with a digit at index 2, so "1.4" becomes
        // 10 + 4 = 14. compatibilityText() reverses this.
        compatibility = 10 + (level[2] - '0');
    } else if (key == "userpassword") {
        // Taken as written: lowering applies to the key only, since the case of a password
        // matters.
        userPassword = std::string(value);
    } else if (key == "masterpassword") {
        masterPassword = std::string(value);
    } else if (key == "permissions") {
        deniedPermissions = permissionBits(value);
    } else if (key == "imagewarning") {
        imageWarning = booleanValue(key, value);
    } else if (key == "pdiwarning") {
        pdiWarning = booleanValue(key, value);
    } else if (key == "fontwarning") {
        fontWarning = booleanValue(key, value);
    } else if (key == "base") {
        base = std::string(value);
    } else if (key == "hidetoolbar") {
        hideToolbar = booleanValue(key, value);
    } else if (key == "hidemenubar") {
        hideMenubar = booleanValue(key, value);
    } else if (key == "hidewindowui") {
        hideWindowUI = booleanValue(key, value);
    } else if (key == "displaydoctitle") {
        displayDocTitle = booleanValue(key, value);
    } else if (key == "openaction") {
        // The option list wants a null-terminated text, which a string_view does not promise,
        // hence the copy.
        const std::string list(value);
        PdfOptionList options(list.c_str(), {{"type", PdfOptionList::Kind::Value}});
        // Without "type", as in an empty list, the result is the empty fallback, which clears an
        // earlier choice. Mistakes in this value are reported as option list errors, not as
        // parameter errors.
        openActionFit = options.keyword(
            "type", {"fitwidth", "fitheight", "fitwindow", "fitvisible", "fitvisiblewidth", "fitvisibleheight"}, "");
    } else if (key == "openmode") {
        openMode = keywordValue(key, value, {"none", "bookmarks", "thumbnails", "fullscreen"});
    } else if (key == "transition") {
        transition = keywordValue(key, value,
                                  {"none", "blinds", "box", "cover", "dissolve", "fade", "fly", "glitter", "push",
                                   "replace", "split", "uncover", "wipe"});
        // "none" is stored as an empty text here, whereas openmode keeps the word "none".
        if (transition == "none")
            transition.clear();
    } else if (key == "usercoordinates") {
        userCoordinates = booleanValue(key, value);
    } else if (key == "autosubsetting") {
        autoSubsetting = booleanValue(key, value);
    } else if (key == "deterministic") {
        deterministic = booleanValue(key, value);
    } else {
        // Names the parameter as the caller wrote it, not in lower case.
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Unknown parameter \"" + std::string(keyText) + "\"");
    }
}

void PdfParameters::setValue(std::string_view keyText, double value)
{
    const std::string key = pdfLowered(keyText);
    // Has to come before the range test below: a NaN compares false with everything and would pass
    // "value < 0".
    if (!std::isfinite(value))
        badValue(key, "not a number", "a number");
    // The position in this array is the index into cropBox: "cropbox/urx" sets cropBox[2]. Corners
    // arrive one call at a time, so they are not compared with each other here.
    static const std::string_view cropKeys[] = {"cropbox/llx", "cropbox/lly", "cropbox/urx", "cropbox/ury"};
    for (size_t i = 0; i < 4; ++i) {
        if (key == cropKeys[i]) {
            cropBox[i] = value;
            return;
        }
    }
    if (key == "duration") {
        if (value < 0)
            badValue(key, pdfNumber(value), "0 or more seconds");
        duration = value;
        return;
    }
    pdfFail(PdfErrParameter, PdfLibError::Category::Internal,
            "Unknown numeric parameter \"" + std::string(keyText) + "\"");
}

std::string PdfParameters::compatibilityText() const
{
    // Splits the two digits again: 14 gives 14 / 10 = 1 and 14 % 10 = 4, so "1.4".
    return std::to_string(compatibility / 10) + "." + std::to_string(compatibility % 10);
}
