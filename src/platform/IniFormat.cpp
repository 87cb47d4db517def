/*
 * Parses the text of an INI file in the form Qt's QSettings uses into a map from "section/key" to
 * QVariant. LineReader cuts the text into logical lines; Parse takes each as a section header,
 * which sets the prefix for the keys after it, or as a key and a value. ValueReader undoes quotes
 * and escapes and splits lists, and then stringValue or listValue turns "@Type(...)" texts into
 * typed values. A faulty line makes the result false but does not stop the parsing, so the map
 * still gets the remaining entries.
 */
#include "platform/IniFormat.h"

#include "platform/HexDigit.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <optional>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // offset of the first "=" outside quotes, or -1
};

// Splits the text into lines the way the format does: blank lines and
// comments (";" first on a line) are skipped, a ";" outside quotes ends a
// line, a quoted value and a "\" before a line break run on.
class LineReader
{
public:
    explicit LineReader(QByteArrayView text)
        : m_text(text)
    {
    }

    bool Next(Line& line)
    {
        const qsizetype size = m_text.size();
        qsizetype start = m_pos;
        // Line breaks count as spaces here, so blank lines and the break that ended the last line
        // are passed over together.
        while (start < size && isSpace(m_text[start]))
            ++start;
        line.equals = -1;
        bool quoted = false;
        qsizetype i = start;
        // For `a="x;y" ; note` the first ";" is inside quotes and stays in the value, the second
        // ends the line. m_pos is left on it, so the next call finds ";" first and skips the rest
        // as a comment.
        while (i < size) {
            const char c = m_text[i];
            if (c == '=') {
                if (!quoted && line.equals < 0)
                    line.equals = i;
            } else if (isLineEnd(c)) {
                if (i == start)
                    ++start;
                else if (!quoted)
                    break;
            } else if (c == '\\') {
                // Jumping over the escaped character keeps `\"` from switching the quotes and `\;`
                // from ending the line.
                i = skipEscaped(i + 1);
                continue;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ';') {
                if (i == start) {
                    i = skipComment(i);
                    start = i;
                    continue;
                }
                if (!quoted)
                    break;
            }
            ++i;
        }
        m_pos = i;
        line.start = start;
        line.length = i - start;
        return line.length > 0;
    }

private:
    // After a "\": the character it escapes, and a two-character line break.
    qsizetype skipEscaped(qsizetype i) const
    {
        if (i >= m_text.size())
            return i;
        const char escaped = m_text[i++];
        // CR LF is one break and is skipped whole; of LF LF only the first is escaped, and the
        // second can end the line.
        if (i < m_text.size() && isLineEnd(escaped) && isLineEnd(m_text[i]) && m_text[i] != escaped)
            ++i;
        return i;
    }

    qsizetype skipComment(qsizetype i) const
    {
        while (i < m_text.size() && !isLineEnd(m_text[i]))
            ++i;
        while (i < m_text.size() && isSpace(m_text[i]))
            ++i;
        return i;
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for a
// character; a "%" that starts no escape stays.
QString unescapedKey(QByteArrayView bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c == '\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != '%' || i + 1 >= text.size()) {
            key += text[i++];
            continue;
        }
        const bool wide = text[i + 1] == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        char16_t value = 0;
        // "%20" gives a space and "%U00E9" an "é". Each escape adds one UTF-16 unit, so a
        // character beyond 16 bits takes two of them. When a digit is missing or wrong, only the
        // "%" is copied and reading goes on right after it: "%zz" stays "%zz".
        bool ok = first + digits <= text.size();
        for (qsizetype d = 0; ok && d < digits; ++d) {
            const int digit = HexDigitValue(text[first + d].unicode());
            ok = digit >= 0;
            value = char16_t(value * 16 + digit);
        }
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(value);
        i = first + digits;
    }
    return key;
}

// Reads a value's text into one string or, when it holds a "," outside
// quotes, a list of strings.
class ValueReader
{
public:
    explicit ValueReader(QByteArrayView text)
        : m_text(text)
    {
    }

    // True when the value is a list (`list`); else the value is `text`.
    bool Read(QString& text, QStringList& list)
    {
        skipSpaces();
        m_chopLimit = m_current.size();
        while (m_i < m_text.size()) {
            const char c = m_text[m_i];
            if (c == '\\') {
                if (!readEscape())
                    return finish(text, list);
            } else if (c == '"') {
                ++m_i;
                m_valueQuoted = true;
                m_inQuotes = !m_inQuotes;
                // Spaces between a closing quote and the next comma are skipped here, because a
                // quoted item is not chopped later: `"a" , b` gives "a" and "b".
                if (!m_inQuotes)
                    startPart();
            } else if (c == ',' && !m_inQuotes) {
                endItem();
            } else {
                readPlain();
            }
        }
        if (!m_valueQuoted)
            chopTrailingSpaces();
        return finish(text, list);
    }

private:
    void skipSpaces()
    {
        while (m_i < m_text.size() && (m_text[m_i] == ' ' || m_text[m_i] == '\t'))
            ++m_i;
    }

    void startPart()
    {
        skipSpaces();
        m_chopLimit = m_current.size();
    }

    void chopTrailingSpaces()
    {
        qsizetype n = m_current.size();
        while (n > m_chopLimit && (m_current[n - 1] == u' ' || m_current[n - 1] == u'\t'))
            --n;
        m_current.truncate(n);
    }

    void endItem()
    {
        if (!m_valueQuoted)
            chopTrailingSpaces();
        m_isList = true;
        m_items.append(m_current);
        m_current.clear();
        // Each item is judged on its own: a quoted one must not keep the spaces at the end of the
        // next. The last item has no comma after it and is added by finish.
        m_valueQuoted = false;
        ++m_i;
        startPart();
    }

    void readPlain()
    {
        // The first character is taken whatever it is, so a comma inside quotes is read as text
        // and the loop always moves on. The stops are ASCII, so a run never cuts a UTF-8 character
        // in two.
        qsizetype j = m_i + 1;
        while (j < m_text.size() && m_text[j] != '\\' && m_text[j] != '"' && m_text[j] != ',')
            ++j;
        m_current += QString::fromUtf8(m_text.sliced(m_i, j - m_i));
        m_i = j;
    }

    // False when the text ends inside the escape: nothing more is read.
    bool readEscape()
    {
        static constexpr char kCodes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                             {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                             {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
        if (++m_i >= m_text.size())
            return false;
        const char c = m_text[m_i++];
        for (const auto& code : kCodes) {
            if (c == code[0]) {
                m_current += QLatin1Char(code[1]);
                m_chopLimit = m_current.size();
                return true;
            }
        }
        if (c == 'x') {
            if (m_i >= m_text.size())
                return false;
            if (HexDigitValue(char16_t(uchar(m_text[m_i]))) >= 0)
                return readNumber(16);
        } else if (c >= '0' && c <= '7') {
            // The digit just read belongs to the number, unlike the "x" of a hex escape, so it is
            // given back: "\101" is 1 * 64 + 1 = 65, "A".
            --m_i;
            return readNumber(8);
        } else if (isLineEnd(c)) {
            // A "\" before a line break joins the two lines; CR LF goes as one break.
            if (m_i < m_text.size() && isLineEnd(m_text[m_i]) && m_text[m_i] != c)
                ++m_i;
        }
        // Any other escaped character is dropped.
        m_chopLimit = m_current.size();
        return true;
    }

    // A hex or octal escape, as long as its digits run; the character
    // keeps the low 16 bits. At the end of the text the value ends there.
    bool readNumber(int base)
    {
        char16_t value = 0;
        while (m_i < m_text.size()) {
            const int digit = HexDigitValue(char16_t(uchar(m_text[m_i])));
            if (digit < 0 || digit >= base)
                break;
            // There is no limit on digits: "\x41g" is "A" and "g", but "\x41b" is the one
            // character 0x41b. "\x12345" keeps 0x2345.
            value = char16_t(value * base + digit);
            ++m_i;
        }
        m_current += QChar(value);
        m_chopLimit = m_current.size();
        return m_i < m_text.size();
    }

    bool finish(QString& text, QStringList& list)
    {
        if (m_isList) {
            m_items.append(m_current);
            list = m_items;
        }
        text = m_current;
        return m_isList;
    }

    QByteArrayView m_text;
    qsizetype m_i = 0;
    QString m_current;
    QStringList m_items;
    // Length of m_current that chopTrailingSpaces must not cut into. Escapes move it forward, so a
    // space written as one survives: `a\x20 ` becomes "a " with the limit at 2, and only the plain
    // space after it goes.
    qsizetype m_chopLimit = 0;
    bool m_inQuotes = false;
    bool m_valueQuoted = false;
    bool m_isList = false;
};

// "@Rect(1 2 3 4)" -> {"1", "2", "3", "4"}.
QStringList arguments(const QString& text, qsizetype open)
{
    // `open` is the offset of "(", and the text must end with ")", which stringValue checks. For
    // "@Rect(1 2 3 4)" that is 14 characters with open 5, so 7 are taken from offset 6.
    return text.sliced(open + 1, text.size() - open - 2).split(u' ');
}

QVariant streamedVariant(const QString& text, qsizetype offset, QDataStream::Version version)
{
    // Each character stands for one byte of a QDataStream. The closing ")" is left at the end,
    // since the stream reads only what the value needs. The version has to be the one the data was
    // written with, as the layout of some types depends on it.
    QByteArray bytes = text.sliced(offset).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
    return result;
}

// "@Rect(...)", "@Size(...)" and "@Point(...)" with their number of
// arguments; nothing for any other text.
std::optional<QVariant> geometryValue(const QString& text)
{
    if (text.startsWith(QLatin1String("@Rect("))) {
        // With another number of arguments the result is empty and the caller keeps the text as it
        // stands. An argument that is no number counts as 0.
        if (const QStringList a = arguments(text, 5); a.size() == 4)
            return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    } else if (text.startsWith(QLatin1String("@Size("))) {
        if (const QStringList a = arguments(text, 5); a.size() == 2)
            return QSize(a[0].toInt(), a[1].toInt());
    } else if (text.startsWith(QLatin1String("@Point("))) {
        if (const QStringList a = arguments(text, 6); a.size() == 2)
            return QPoint(a[0].toInt(), a[1].toInt());
    }
    return std::nullopt;
}

// A text of the form "@Type(...)": the value it stands for.
std::optional<QVariant> taggedValue(const QString& text)
{
    if (text.startsWith(QLatin1String("@ByteArray(")))
        return text.sliced(11).chopped(1).toLatin1();
    if (text.startsWith(QLatin1String("@String(")))
        return text.sliced(8).chopped(1);
    if (text.startsWith(QLatin1String("@Variant(")))
        return streamedVariant(text, 9, QDataStream::Qt_4_0);
    if (text.startsWith(QLatin1String("@DateTime(")))
        return streamedVariant(text, 10, QDataStream::Qt_5_6);
    // An invalid QVariant is still a value here, unlike the empty optional, which means that the
    // text has no known tag.
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    return geometryValue(text);
}

QVariant stringValue(const QString& text)
{
    if (!text.startsWith(u'@'))
        return text;
    // The tag readers cut off the last character as the ")", so they may only see texts that end
    // with one. "@@Rect(1 2 3 4)" matches no tag and falls through to become "@Rect(1 2 3 4)".
    // Numbers without a tag stay strings.
    if (text.endsWith(u')')) {
        if (std::optional<QVariant> value = taggedValue(text))
            return *value;
    }
    // "@@..." keeps a text that starts with "@".
    return text.startsWith(QLatin1String("@@")) ? QVariant(text.sliced(1)) : QVariant(text);
}

QVariant listValue(QStringList items)
{
    for (QString& item : items) {
        if (!item.startsWith(u'@'))
            continue;
        // An item with a single "@" may stand for another type, so the whole list becomes a
        // QVariantList: "a" and "@Size(1 2)" give a string and a QSize. Otherwise it stays a
        // QStringList.
        if (item.size() < 2 || item[1] != u'@') {
            QVariantList values;
            for (const QString& each : std::as_const(items))
                values.append(stringValue(each));
            return values;
        }
        item.remove(0, 1);
    }
    return items;
}

QString sectionPrefix(QByteArrayView line, bool& ok)
{
    qsizetype close = line.indexOf(']');
    if (close < 0) {
        // `ok` is only ever cleared here, so an earlier fault is not forgotten; the rest of the
        // line serves as the name.
        ok = false;
        close = line.size();
    }
    const QByteArrayView name = line.sliced(1, close - 1).trimmed();
    // Keys under [General] get no prefix. A section really named so is written [%General] and
    // gives "General/".
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return unescapedKey(name) + u'/';
}

} // namespace

namespace IniFormat {

QVariant ParseValue(QByteArrayView text)
{
    QString single;
    QStringList list;
    ValueReader reader(text);
    return reader.Read(single, list) ? listValue(list) : stringValue(single);
}

bool Parse(QByteArrayView text, QMap<QString, QVariant>& values)
{
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    bool ok = true;
    QString section;
    LineReader lines(text);
    Line line;
    while (lines.Next(line)) {
        const QByteArrayView whole = text.sliced(line.start, line.length);
        // Tested before the "=", since a section name may contain one.
        if (whole.startsWith('[')) {
            section = sectionPrefix(whole, ok);
            continue;
        }
        if (line.equals < 0) {
            ok = false;
            continue;
        }
        const QByteArrayView key = text.sliced(line.start, line.equals - line.start).trimmed();
        // Only the first "=" divides: `a=b=c` sets "a" to "b=c". For "key=12" at offset 10 the "="
        // is at 13, so the value starts at 14 and has 10 + 6 - 13 - 1 = 2 bytes. A key met again
        // replaces the earlier value.
        values.insert(section + unescapedKey(key),
                      ParseValue(text.sliced(line.equals + 1, line.start + line.length - line.equals - 1)));
    }
    return ok;
}

} // namespace IniFormat
