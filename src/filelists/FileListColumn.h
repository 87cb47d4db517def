#pragma once

// The columns a file list can show; each list picks its own, in its order.
enum class FileListColumn {
    Name,
    Size,
    Type,
    LastModified,
    Rotation,
    Location,
    PdfPages,
    PdfSecurity,
    PdfTitle,
    PdfAuthor,
    PdfSubject,
    PdfKeywords
};
