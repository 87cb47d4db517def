/*
 * Builds a one-page PDF in memory and can store it in a file. The information dictionary is made
 * first, since it becomes object 4, which the trailer names. The objects are then appended in
 * order while their byte offsets are noted, and the cross-reference table is written from those
 * offsets.
 */
#include "MiniPdf.h"

#include <QFile>
#include <QList>

namespace {

// A PDF text string: literal for printable ASCII, else UTF-16BE in hex.
QByteArray pdfString(const QString& text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain) {
        QByteArray out = text.toLatin1();
        // Backslashes go first: later, this would double the ones set before parentheses. The text
        // a(b ends up as (a\(b).
        out.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + out + ')';
    }
    QByteArray utf16("\xfe\xff", 2);
    for (QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xff));
    }
    return '<' + utf16.toHex() + '>';
}

} // namespace

QByteArray MiniPdf::bytes(const Info& info)
{
    QByteArray dictionary("<<");
    const QList<std::pair<const char*, QString>> entries{
        {"Title", info.Title}, {"Author", info.Author}, {"Subject", info.Subject}, {"Keywords", info.Keywords}};
    for (const auto& [key, value] : entries) {
        // A null string leaves its key out; an empty one that is not null is written as "()".
        if (!value.isNull())
            dictionary += QByteArray(" /") + key + ' ' + pdfString(value);
    }
    dictionary += " >>";
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", dictionary};
    QByteArray out("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the header is 15 bytes long, so object 1 starts at
        // offset 15.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A table entry must take exactly 20 bytes, so offset 15 is padded to "0000000015".
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool MiniPdf::write(const QString& path, const Info& info)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes(info)) >= 0;
}
