/*
 * Reads page counts and document information by opening a PDF file as an import source inside a
 * scratch document. Each reader creates its ScratchDocument, checks that the layer object exists,
 * begins the document, opens the source and then queries it through the returned handle. The two
 * list and tool readers open quietly, while the job's reader goes through the job's
 * CSourcePdfOpener and reports failures. Layer errors arrive as PdfLibError and are turned into a
 * false result here.
 */
#include "engine/sources/CPdfFileInfoReader.h"

#include "engine/base/BoundedText.h"
#include "engine/base/IJobMessages.h"
#include "engine/sources/CSourcePdfOpener.h"
#include "pdflib/PdfLib.h"

namespace {

// A PDF layer object with a document that is never written. Deleted once,
// whatever happened to it.
class ScratchDocument
{
public:
    // `cancelled`, when set, stops a long open (PDF_set_cancel_check).
    explicit ScratchDocument(std::function<bool()> cancelled = {})
        : m_pdf(PDF_new())
    {
        PDF_set_cancel_check(m_pdf, std::move(cancelled));
    }
    ~ScratchDocument() { PDF_delete(m_pdf); }
    // Copying is barred because two owners would delete the same layer object.
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;

    // Null when the layer object could not be created; the readers test this before they call
    // begin().
    PDF* pdf() const { return m_pdf; }
    // Throws PdfLibError.
    void begin()
    {
        PDF_set_parameter(m_pdf, "pdiwarning", "false");
        // The empty file name keeps the output in memory. Sources are opened only after this call.
        PDF_begin_document(m_pdf, "", 0, "");
    }

private:
    PDF* m_pdf;
};

QString infoText(PDF* pdf, int document, const char* key)
{
    return LibraryText(PDF_get_pdi_parameter(pdf, key, document, -1, 0)).toQString();
}

void readInfo(PDF* pdf, int document, PdfFileInfo& info)
{
    // The count and texts are all fetched before the record is filled, so an error thrown by the
    // layer on the way leaves the record to the caller's catch.
    const int count = CPdfFileInfoReader::GetPageCount(pdf, document);
    info.SetInfoRead(count, infoText(pdf, document, "/Info/Title"), infoText(pdf, document, "/Info/Author"),
                     infoText(pdf, document, "/Info/Subject"), infoText(pdf, document, "/Info/Keywords"));
}

} // namespace

int CPdfFileInfoReader::GetPageCount(PDF* pdf, int document)
{
    // Count in the root of the page tree covers all pages below it, so no page is opened: a root
    // over two branches of 3 and 4 pages gives 7.
    return static_cast<int>(PDF_get_pdi_value(pdf, "/Root/Pages/Count", document, -1, 0));
}

bool CPdfFileInfoReader::ReadPdfFileInfo(const QString& path, PdfFileInfo& info, std::function<bool()> cancelled)
{
    // Declared outside the try block, so the layer object is deleted on every way out, including
    // after a caught error.
    ScratchDocument scratch(std::move(cancelled));
    if (!scratch.pdf()) {
        info.SetInfoEmpty();
        return false;
    }
    const std::string file = LibraryPath(path);
    try {
        scratch.begin();
        int errorNumber = 0;
        int document = CSourcePdfOpener::OpenSourcePdfQuietly(scratch.pdf(), path, &errorNumber);
        // Decided before the second attempt, so a locked file is recorded as protected and is not
        // tried in information mode.
        if (document == -1 && errorNumber == PdfErrPdiPassword) {
            info.SetInfoPasswordProtected();
            return false;
        }
        // Some files give their information though their pages cannot be imported.
        if (document == -1)
            document = PDF_open_pdi_document(scratch.pdf(), file.c_str(), 0, " infomode=true ");
        if (document == -1) {
            info.SetInfoCannotAccess();
            return false;
        }
        readInfo(scratch.pdf(), document, info);
        return true;
    } catch (const PdfLibError&) {
        // A cancelled read ends here too, since the layer reports it as a PdfLibError.
        info.SetInfoEmpty();
        return false;
    }
}

bool CPdfFileInfoReader::GetPdfPageCountQuietly(const QString& path, PageCountResult& result)
{
    ScratchDocument scratch;
    if (!scratch.pdf())
        return false;
    try {
        scratch.begin();
        int errorNumber = 0;
        const int document = CSourcePdfOpener::OpenSourcePdfQuietly(scratch.pdf(), path, &errorNumber);
        if (document == -1) {
            const bool locked = errorNumber == PdfErrPdiPassword;
            // True tells the caller that the layer worked, not that the file opened: a locked file
            // gives (-2, true) and a damaged one (-1, false), both with a true return.
            result = {locked ? -2 : -1, locked};
            return true;
        }
        result = {GetPageCount(scratch.pdf(), document), false};
        return true;
    } catch (const PdfLibError&) {
        return false;
    }
}

bool CPdfFileInfoReader::GetPdfPageCount(const QString& path, int& count, CSourcePdfOpener& opener,
                                         IJobMessages& messages)
{
    // The lambda holds a reference to `messages`, which is sound because the scratch document is
    // gone before this function returns.
    ScratchDocument scratch([&messages] { return messages.IsJobCancelled(); });
    if (!scratch.pdf())
        return false;
    try {
        scratch.begin();
        const int document = opener.OpenSourcePdf(scratch.pdf(), path);
        if (document == -1) {
            // A file left locked was the user's choice; a damaged one is told.
            if (PDF_get_errnum(scratch.pdf()) != PdfErrPdiPassword)
                messages.ReportLibraryError(scratch.pdf(), path, QStringLiteral("Open PDF File"));
            return false;
        }
        // Assigned only once the count has been read, so an error thrown by the query leaves the
        // caller's value as it was.
        count = GetPageCount(scratch.pdf(), document);
        return true;
    } catch (const PdfLibError& error) {
        // A cancel is the user's own act and gets no error message. The scratch object still
        // exists here, so the report can use it.
        if (error.category() != PdfLibError::Category::Cancelled)
            messages.ReportLibraryError(scratch.pdf(), path, QStringLiteral("Open PDF File"));
        return false;
    }
}
