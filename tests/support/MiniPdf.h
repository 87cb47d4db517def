#pragma once

// Small PDF files written byte by byte, so that a test can make thousands
// of them quickly. Each is one empty page with the given document
// information; qpdf and poppler read them without a warning.

#include <QByteArray>
#include <QString>

namespace MiniPdf {

struct Info {
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
};

QByteArray bytes(const Info& info);
// Writes the file; false when it cannot be written.
bool write(const QString& path, const Info& info);

} // namespace MiniPdf
