#pragma once

#include <QString>

enum class PDFToolKind { Merge, Split, Extract, Remove };

// The options of one PDF tool page and its options dialog, copied on the
// GUI thread when the tool's job starts. Field names follow the pages'
// getters; fields a tool does not have keep their defaults.
struct ToolJobOptions {
    // Merger and splitter: the destination path the page built at validation.
    QString DestinationPDFFilePath;
    // Splitter, extractor, remover.
    int DestinationNamingMode = 0; // 0 source name, 1 prefix
    QString DestinationNamePrefix;
    QString DestinationLocation;

    int OwnerPasswordMode = 0; // 0 ask per file, 1 the typed one
    QString OwnerPassword;

    // Extractor: 0 "1 PDF page = 1 PDF File", 1 "All PDF pages = 1 PDF File".
    int ExtractMode = 1;
    // Extractor and remover page selection.
    int PageRangeMode = 1; // 0 from-to, 1 preset, 2 typed list
    int FromPage = 1;
    int ToPage = 1;
    int PagePreset = 0;
    QString PageNumberList; // typed list, parsed by the job

    // Splitter: 0 first to last page, 1 the from-to range; then either
    // SplitIntoParts parts, or parts of SplitPagesPerPart pages.
    int SplitRangeMode = 0;
    int SplitFromPage = 1;
    int SplitToPage = 1;
    bool SplitByPartCount = true;
    int SplitPartCount = 1; // 1..9999999
    int SplitPagesPerPart = 1; // 1..9999999

    // The splitter's range for a source of `pageCount` pages, as typed (not clamped).
    int GetFirstPage() const;
    int GetLastPage(int pageCount) const;
    int GetPagesPerPart(int pageCount) const;
};
