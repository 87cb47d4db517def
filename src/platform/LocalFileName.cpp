/*
 * Carries file names between the bytes the system uses and QString, and asks the file system about
 * paths in that form. Decode walks the bytes and turns each one outside valid UTF-8 into a lone
 * low surrogate; Encode reverses this, so both must agree on the same range of escapes. Stat and
 * CanonicalPath encode the path before the system call, and Exists, IsFolder and IsFile each make
 * a fresh Stat. The file URL functions percent-encode the same bytes, so a raw byte survives that
 * trip too.
 */
#include "platform/LocalFileName.h"

#include "platform/Utf8Sequence.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// A lone low surrogate of this range; the low half of a pair is a character.
bool isEscape(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

bool isPair(const QString& text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
}

// Picks the length by the size of the code point and puts six bits in each following byte: U+20AC
// takes the three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

QDateTime timeOf(const struct stat& st)
{
    // The cast comes before the multiplication, so a 32-bit time_t cannot overflow. Two seconds
    // and 500000000 ns give 2500 ms; anything finer than a millisecond is dropped.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

QString LocalFileName::Decode(const QByteArray& bytes)
{
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString name;
    name.reserve(size);
    for (qsizetype at = 0; at < size;) {
        if (text[at] < 0x80) {
            name += QChar(char16_t(text[at++]));
            continue;
        }
        char32_t codePoint = 0;
        const int length = ValidUtf8Sequence(text, std::size_t(at), std::size_t(size), codePoint);
        if (length == 0) {
            // Only one byte is escaped, and the next is tried afresh, so valid text right after a
            // bad byte is still read as text. ASCII was handled above, so the result lies in
            // U+DC80 to U+DCFF: byte FF gives U+DCFF.
            name += QChar(char16_t(kEscapeBase + text[at++]));
            continue;
        }
        const char32_t units[] = {codePoint};
        // Above U+FFFF this appends two units, a surrogate pair.
        name += QString::fromUcs4(units, 1);
        at += length;
    }
    return name;
}

QString LocalFileName::Decode(const char* bytes)
{
    return Decode(QByteArray(bytes));
}

QByteArray LocalFileName::Encode(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (unit < 0x80) {
            out += char(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            // Pairs must be taken before the escape test, and their low half skipped: U+10080 is
            // D800 DC80, and its second unit alone would come out as the raw byte 80.
            appendUtf8(out, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (isEscape(unit)) {
            out += char(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD); // a lone surrogate no name can hold
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool LocalFileName::HoldsRawBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isPair(name, i))
            ++i;
        else if (isEscape(name.at(i).unicode()))
            return true;
    }
    return false;
}

QString LocalFileName::Display(const QString& name)
{
    // Pairs are copied whole so that their low half is not shown as a raw byte. A newline becomes
    // "\x0A": the hex digits are padded to two.
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isPair(name, i)) {
            shown += name.mid(i++, 2);
            continue;
        }
        const QChar c = name.at(i);
        const char16_t unit = c.unicode();
        const int byte = isEscape(unit) ? int(unit - kEscapeBase) : (unit < 0x20 || unit == 0x7F) ? int(unit) : -1;
        if (byte < 0)
            shown += c;
        else
            shown += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    }
    return shown;
}

LocalFileName::Status LocalFileName::Stat(const QString& path)
{
    Status status;
    const QByteArray encoded = Encode(path);
    struct stat st {
    };
    // A zero byte would end the name early: no file has such a name.
    if (path.isEmpty() || encoded.contains('\0') || ::lstat(encoded.constData(), &st) != 0)
        return status;
    status.exists = true;
    // lstat has described the link itself, so a link whose target is missing still exists. It then
    // keeps the link's own data and is neither folder nor file; otherwise the target's type, size
    // and time replace it.
    if (S_ISLNK(st.st_mode)) {
        status.isLink = true;
        struct stat target {
        };
        if (::stat(encoded.constData(), &target) == 0)
            st = target;
    }
    status.isFolder = S_ISDIR(st.st_mode);
    status.isFile = S_ISREG(st.st_mode);
    status.size = status.isFolder ? 0 : quint64(st.st_size);
    status.lastWriteTime = timeOf(st);
    return status;
}

bool LocalFileName::Exists(const QString& path)
{
    return Stat(path).exists;
}

bool LocalFileName::IsFolder(const QString& path)
{
    return Stat(path).isFolder;
}

bool LocalFileName::IsFile(const QString& path)
{
    return Stat(path).isFile;
}

QString LocalFileName::CanonicalPath(const QString& path)
{
    const QByteArray encoded = Encode(path);
    if (encoded.isEmpty() || encoded.contains('\0'))
        return {};
    // With a null buffer realpath allocates the result with malloc, so it has to be released with
    // free, not delete.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(encoded.constData(), nullptr), &std::free);
    return resolved ? Decode(resolved.get()) : QString();
}

QByteArray LocalFileName::ToFileUrl(const QString& path)
{
    return QByteArrayLiteral("file://") + Encode(path).toPercentEncoding("/");
}

QString LocalFileName::FromFileUrl(const QByteArray& url)
{
    QByteArray rest;
    if (url.startsWith("file://")) {
        rest = url.mid(7);
        // A host of "localhost" names this machine; any other host is not local.
        if (rest.startsWith("localhost/"))
            rest = rest.mid(9);
        else if (!rest.startsWith('/'))
            return {};
    } else if (url.startsWith("file:/")) {
        rest = url.mid(5);
    } else {
        return {};
    }
    // The fragment is cut off before decoding, so a "%23" in the path stays a "#" of the name. A
    // "?" is not cut and counts as part of the path.
    const qsizetype query = rest.indexOf('#');
    const QByteArray path = QByteArray::fromPercentEncoding(query < 0 ? rest : rest.left(query));
    return path.contains('\0') ? QString() : Decode(path);
}
