/*
 * Turns the bytes of a name into one line of text without control characters, and such a line back
 * into the bytes. EscapeLine and UnescapeLine must change together, since each form the one writes
 * has to be understood by the other.
 */
#include "ShellInvokeListFormat.h"

#include "LocalFileName.h"

#include <QString>

namespace {

// Padded to two digits, because UnescapeLine takes exactly two: a tab becomes "\x09".
void appendHex(QByteArray& out, unsigned byte)
{
    out += "\\x";
    out += QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray ShellInvokeListFormat::EscapeLine(const QByteArray& bytes)
{
    // The name's decoded form tells the bytes that are not UTF-8 apart.
    const QString name = LocalFileName::Decode(bytes);
    QByteArray out;
    out.reserve(bytes.size());
    // A surrogate pair is encoded as a whole, which is why i moves on twice there. A unit of
    // 0xDCE9 that holds a raw byte is written as "\xE9". A '<' is escaped only in first place,
    // where a tag would begin: "<a" becomes "\x3Ca".
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (unit == u'\\')
            out += "\\\\";
        else if (unit == u'\r')
            out += "\\r";
        else if (unit == u'\n')
            out += "\\n";
        else if (unit < 0x20 || unit == 0x7F || (unit == u'<' && i == 0))
            appendHex(out, unit);
        else if (QChar::isHighSurrogate(unit) && i + 1 < name.size())
            out += LocalFileName::Encode(name.mid(i++, 2));
        else if (LocalFileName::HoldsRawBytes(QString(QChar(unit))))
            appendHex(out, unit - 0xDC00u);
        else
            out += LocalFileName::Encode(QString(QChar(unit)));
    }
    return out;
}

QByteArray ShellInvokeListFormat::UnescapeLine(const QByteArray& line)
{
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line.at(i + 1);
            // A doubled backslash is consumed as a pair, so the 'n' in "\\n" stays a letter and
            // does not turn into a line feed.
            if (next == '\\' || next == 'r' || next == 'n') {
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
            // Both digits must be there: "\x3C" gives 3 * 16 + 12 = 60, which is '<', while a cut
            // "\x3" at the end is copied unchanged.
            if (next == 'x' && i + 3 < line.size() && hexValue(line.at(i + 2)) >= 0 && hexValue(line.at(i + 3)) >= 0) {
                out += char(hexValue(line.at(i + 2)) * 16 + hexValue(line.at(i + 3)));
                i += 3;
                continue;
            }
        }
        out += c; // a backslash before anything else stands for itself
    }
    return out;
}
