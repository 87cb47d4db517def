/*
 * Makes the inputs that benchmark jobs run on: text PDFs on disk, list records of files, and a
 * tool page filled with such records. A source has to be written before its record is made,
 * because itemOf reads the size at the moment of the call and benchPage builds its rows through
 * itemOf.
 */
#include "BenchStandIns.h"

#include "pdflib/PdfLib.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace bench {

std::vector<int> BenchFileList::GetAllItemIndexes() const
{
    std::vector<int> all(static_cast<size_t>(items.size()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return all;
}

DragDropFileItem itemOf(const fs::path& file)
{
    DragDropFileItem item;
    item.FullPath = QString::fromStdString(file.string());
    item.FileName = QString::fromStdString(file.filename().string());
    // With an error_code, file_size does not throw: a missing file still gives a record, with size
    // 0.
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    item.Size = error ? 0 : static_cast<quint64>(size);
    return item;
}

BenchPage benchPage(PDFToolKind kind, const std::string& destination, const std::vector<std::string>& sources)
{
    BenchPage page;
    page.kind = kind;
    for (const std::string& source : sources)
        page.items.push_back(itemOf(source));
    // The same path goes into both fields, so the caller need not tell a file destination from a
    // folder.
    page.options.DestinationPDFFilePath = QString::fromStdString(destination);
    page.options.DestinationLocation = QString::fromStdString(destination);
    page.options.SplitByPartCount = false;
    page.options.SplitPagesPerPart = 1;
    return page;
}

bool writeTextPdf(const fs::path& path, int pages, int seed, int lines)
{
    PDF* p = PDF_new();
    try {
        PDF_begin_document(p, path.c_str(), 0, "");
        for (int page = 1; page <= pages; ++page) {
            PDF_begin_page(p, 595, 842);
            PDF_setfont(p, PDF_load_font(p, "Helvetica", 0, "winansi", ""), 10);
            for (int line = 0; line < lines; ++line) {
                const std::string text = "File " + std::to_string(seed) + ", page " + std::to_string(page) + ", line "
                                         + std::to_string(line)
                                         + ": the quick brown fox jumps over the lazy dog 0123456789";
                PDF_fit_textline(p, text.c_str(), 0, 50, 800 - 12.5 * line, "");
            }
            PDF_end_page(p);
        }
        PDF_close(p);
    } catch (const PdfLibError& error) {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        // The handle is a raw pointer, so each way out has to delete it.
        PDF_delete(p);
        return false;
    }
    PDF_delete(p);
    return true;
}

} // namespace bench
