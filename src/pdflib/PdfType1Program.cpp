/*
 * Splits a Type 1 font into its three parts and rebuilds it with fewer glyphs. `fromFile` does the
 * splitting; `subset` then decrypts the private part, has `readCharStrings` record byte offsets
 * into that plain text, widens the wanted names through `addSeacComponents`, and splices the kept
 * ranges back together before encrypting. Offsets are valid just for the text they were read from,
 * so the plain text must stay unchanged until the splice is done. Parsing is strict: a layout the
 * `Cursor` steps do not recognise gives nullopt rather than a partly cut font.
 */
#include "pdflib/PdfType1Program_p.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Both layers use the same cipher and differ in the starting key alone: this one opens the private
// part, the next one each charstring inside it.
constexpr quint16 kEexecKey = 55665;
constexpr quint16 kCharStringKey = 4330;

bool isPostScriptSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

QByteArray decrypt(const QByteArray& in, quint16 r)
{
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        out[i] = char(c ^ (r >> 8));
        // The key moves on with the cipher byte, not the plain one, so `decrypt` and `encrypt`
        // stay in step. The unsigned constants matter: (255 + 65535) * 52845 does not fit a signed
        // 32-bit int, while unsigned arithmetic wraps and the cast keeps the low 16 bits.
        r = quint16((c + r) * 52845u + 22719u);
    }
    return out;
}

QByteArray encrypt(const QByteArray& in, quint16 r)
{
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(in[i]) ^ (r >> 8));
        out[i] = char(c);
        // Here `c` is already the encrypted byte, as in `decrypt`. Changing one plain byte
        // therefore changes the bytes after it too, so data cannot be patched once encrypted.
        r = quint16((c + r) * 52845u + 22719u);
    }
    return out;
}

// A reader takes an encrypted part whose first four bytes are all
// hexadecimal digits for one in hexadecimal.
bool looksHex(const QByteArray& encrypted)
{
    // Shorter input is judged by the bytes it has, and empty input counts as hexadecimal; callers
    // pass at least four bytes.
    return std::all_of(encrypted.cbegin(), encrypted.cbegin() + std::min<qsizetype>(4, encrypted.size()),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The names StandardEncoding gives the codes an accented glyph (seac)
// names its base and accent by.
QByteArray standardEncodingName(int code)
{
    // clang-format off
    static const char* const kAscii[] = {
        "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright", "parenleft",
        "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two", "three", "four",
        "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at",
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
        "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "quoteleft", "a",
        "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
        "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde"};
    // Codes above ASCII have gaps (176 or 181, for example), so they are held as pairs and
    // searched instead of indexed.
    static const std::pair<int, const char*> kHigh[] = {
        {161, "exclamdown"}, {162, "cent"}, {163, "sterling"}, {164, "fraction"}, {165, "yen"}, {166, "florin"},
        {167, "section"}, {168, "currency"}, {169, "quotesingle"}, {170, "quotedblleft"}, {171, "guillemotleft"},
        {172, "guilsinglleft"}, {173, "guilsinglright"}, {174, "fi"}, {175, "fl"}, {177, "endash"}, {178, "dagger"},
        {179, "daggerdbl"}, {180, "periodcentered"}, {182, "paragraph"}, {183, "bullet"}, {184, "quotesinglbase"},
        {185, "quotedblbase"}, {186, "quotedblright"}, {187, "guillemotright"}, {188, "ellipsis"},
        {189, "perthousand"}, {191, "questiondown"}, {193, "grave"}, {194, "acute"}, {195, "circumflex"},
        {196, "tilde"}, {197, "macron"}, {198, "breve"}, {199, "dotaccent"}, {200, "dieresis"}, {202, "ring"},
        {203, "cedilla"}, {205, "hungarumlaut"}, {206, "ogonek"}, {207, "caron"}, {208, "emdash"}, {225, "AE"},
        {227, "ordfeminine"}, {232, "Lslash"}, {233, "Oslash"}, {234, "OE"}, {235, "ordmasculine"}, {241, "ae"},
        {245, "dotlessi"}, {248, "lslash"}, {249, "oslash"}, {250, "oe"}, {251, "germandbls"}};
    // clang-format on
    if (code >= 32 && code <= 126)
        return kAscii[code - 32];
    for (const auto& [c, name] : kHigh)
        if (c == code)
            return name;
    // An unassigned code gives an empty name, which `addSeacComponents` skips.
    return {};
}

// The base and accent codes of a charstring built from two glyphs (the
// last two operands of seac); empty for any other.
QList<int> seacCodes(const QByteArray& charString)
{
    // Operands collect here until an operator clears them, so at seac the last two entries are the
    // base and accent codes.
    QList<int> stack;
    const auto byte = [&](qsizetype at) { return int(static_cast<unsigned char>(charString[at])); };
    for (qsizetype i = 0; i < charString.size();) {
        const int v = byte(i++);
        if (v >= 32 && v <= 246) {
            // One-byte numbers: 32 gives -107, 139 gives 0 and 246 gives 107.
            stack.append(v - 139);
        } else if (v >= 247 && v <= 254 && i < charString.size()) {
            const int w = byte(i++);
            // Two-byte numbers continue where the one-byte range stops: 247 0 gives 108, 250 255
            // gives 1131, 251 0 gives -108 and 254 255 gives -1131.
            stack.append(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
        } else if (v == 255 && i + 4 <= charString.size()) {
            stack.append(qFromBigEndian<qint32>(charString.constData() + i));
            i += 4;
        } else if (v == 12 && i < charString.size()) {
            // Byte 12 announces a two-byte operator, and 12 6 is seac. The second byte is consumed
            // for the others as well, or it would be read as the next number or operator.
            if (byte(i++) == 6 && stack.size() >= 2)
                return stack.mid(stack.size() - 2);
            stack.clear();
        } else {
            stack.clear();
        }
    }
    return {};
}

// A reading position in the decrypted private part.
struct Cursor {
    // Held by reference: the text must outlive the cursor.
    const QByteArray& text;
    qsizetype at = 0;

    void skipSpace()
    {
        while (at < text.size() && isPostScriptSpace(text[at]))
            ++at;
    }
    // Returns an empty array at the end of the text, which callers rely on to stop.
    QByteArray token()
    {
        skipSpace();
        const qsizetype start = at;
        // A name begins a token of its own, with or without a space before.
        while (at < text.size() && !isPostScriptSpace(text[at]) && (at == start || text[at] != '/'))
            ++at;
        return text.mid(start, at - start);
    }
    // Moves past the token even when it is not a number; a negative value counts as a failure, so
    // lengths and counts are never below zero.
    std::optional<qsizetype> integer()
    {
        bool ok = false;
        const qsizetype v = token().toLongLong(&ok);
        return ok && v >= 0 ? std::optional(v) : std::nullopt;
    }
    // The binary data after "len RD " (or "-| "), leaving the cursor after it.
    std::optional<QByteArray> binary(qsizetype length)
    {
        // The length is compared with what is left instead of being added to `at`, so a huge
        // length cannot overflow.
        if (token().isEmpty() || at >= text.size() || length > text.size() - at - 1)
            return std::nullopt;
        // Exactly one byte separates the token from the data; skipping more would eat data that
        // begins with a space-like byte. In "3 RD abc ND" the token ends at 4, the data is 5 to 7,
        // and the cursor lands on 8.
        const QByteArray data = text.mid(at + 1, length);
        at += 1 + length;
        return data;
    }
};

// One entry of the CharStrings dictionary: its name, its charstring
// (still encrypted) and where its text lies.
struct CharString {
    QByteArray name, data;
    // Half-open range, from the slash of the name to just after the closing ND or "noaccess def",
    // so it can be copied as it stands.
    qsizetype start, end;
};

// The entries of the CharStrings dictionary, and where its count lies;
// nullopt when the private part is not laid out as expected.
struct CharStrings {
    qsizetype countStart, countEnd;
    QList<CharString> entries;
    qsizetype end; // where "end" begins
};

std::optional<CharStrings> readCharStrings(const QByteArray& text)
{
    Cursor in{text};
    // Past the Subrs, whose binary data might hold anything.
    if (const qsizetype subrs = text.indexOf("/Subrs"); subrs >= 0) {
        in.at = subrs + 6;
        const std::optional<qsizetype> count = in.integer();
        if (!count || in.token() != "array")
            return std::nullopt;
        for (qsizetype i = 0; i < *count; ++i) {
            const QByteArray dup = in.token();
            // The two initialisers run left to right, so the index is read before the length.
            const std::optional<qsizetype> index = in.integer(), length = in.integer();
            if (dup != "dup" || !index || !length || !in.binary(*length))
                return std::nullopt;
            in.token(); // NP, or "noaccess" of "noaccess put"
            if (text.mid(in.at, 4) == " put")
                in.token();
        }
    }
    // The search starts after the last Subr, so a chance match inside the binary data is not taken
    // for the dictionary.
    const qsizetype key = text.indexOf("/CharStrings", in.at);
    if (key < 0)
        return std::nullopt;
    CharStrings result;
    in.at = key + 12;
    // The space is skipped before the start is noted, so that replacing the count touches its
    // digits alone.
    in.skipSpace();
    result.countStart = in.at;
    const std::optional<qsizetype> count = in.integer();
    result.countEnd = in.at;
    const qsizetype begin = text.indexOf("begin", in.at);
    if (!count || begin < 0)
        return std::nullopt;
    in.at = begin + 5;
    for (;;) {
        in.skipSpace();
        const qsizetype start = in.at;
        // Tested before a name is read; a glyph called "end" is no clash, since its entry begins
        // with a slash.
        if (text.mid(start, 3) == "end") {
            result.end = start;
            return result;
        }
        const QByteArray name = in.token();
        const std::optional<qsizetype> length = in.integer();
        const std::optional<QByteArray> data = length ? in.binary(*length) : std::nullopt;
        // Also ends the loop when the text runs out: the token is then empty and has no slash.
        if (!name.startsWith('/') || name.size() < 2 || !data)
            return std::nullopt;
        if (in.token() == "noaccess")
            in.token(); // "def"
        result.entries.append({name.mid(1), *data, start, in.at});
    }
}

// The names `keep` needs besides its own: the base and accent of each
// glyph built from two, as long as the font has them.
void addSeacComponents(QSet<QByteArray>& keep, const QList<CharString>& entries, int lenIV)
{
    // Points into `entries`, which must not change while this map is in use. For a name that
    // occurs twice the later entry wins.
    QHash<QByteArray, const CharString*> byName;
    for (const CharString& e : entries)
        byName.insert(e.name, &e);
    QList<QByteArray> pending(keep.cbegin(), keep.cend());
    while (!pending.isEmpty()) {
        const CharString* entry = byName.value(pending.takeLast());
        if (!entry)
            continue;
        // A negative lenIV means the charstrings are not encrypted; otherwise that many leading
        // bytes are dropped after decryption.
        QByteArray plain = lenIV < 0 ? entry->data : decrypt(entry->data, kCharStringKey).mid(lenIV);
        for (const int code : seacCodes(plain)) {
            const QByteArray name = standardEncodingName(code);
            // A name joins the work list just once, so glyphs that refer to each other cannot loop
            // forever.
            if (!name.isEmpty() && !keep.contains(name)) {
                keep.insert(name);
                pending.append(name);
            }
        }
    }
}

int lenIVOf(const QByteArray& text)
{
    const qsizetype key = text.indexOf("/lenIV");
    // Four is the default in the Type 1 format when the font does not say.
    if (key < 0)
        return 4;
    Cursor in{text, key + 6};
    bool ok = false;
    const int v = in.token().toInt(&ok);
    return ok ? v : 4;
}

// `clear` with the font's name replaced by `name`.
std::optional<QByteArray> renamed(const QByteArray& clear, const QByteArray& name)
{
    const qsizetype key = clear.indexOf("/FontName");
    if (key < 0)
        return std::nullopt;
    Cursor in{clear, key + 9};
    in.skipSpace();
    const qsizetype start = in.at;
    if (!in.token().startsWith('/'))
        return std::nullopt;
    // `name` comes without its slash: "/FontName /Abc def" with "Xyz" becomes "/FontName /Xyz
    // def".
    return clear.left(start) + '/' + name + clear.mid(in.at);
}

} // namespace

std::optional<PdfType1Program> PdfType1Program::fromFile(const QByteArray& file)
{
    PdfType1Program parts;
    if (file.startsWith('\x80')) {
        qsizetype at = 0;
        while (at + 2 <= file.size() && static_cast<unsigned char>(file[at]) == 0x80) {
            const int type = static_cast<unsigned char>(file[at + 1]);
            // The end marker is two bytes with no length field, so it is checked before the
            // six-byte header is required.
            if (type == 3)
                break;
            if (at + 6 > file.size())
                return std::nullopt;
            const quint32 length = qFromLittleEndian<quint32>(file.constData() + at + 2);
            if (length > quint64(file.size() - at - 6) || (type != 1 && type != 2))
                return std::nullopt;
            const QByteArray segment = file.mid(at + 6, qsizetype(length));
            if (type == 2)
                parts.m_encrypted += segment;
            else
                (parts.m_encrypted.isEmpty() ? parts.m_clear : parts.m_trailer) += segment;
            at += 6 + qsizetype(length);
        }
    } else {
        const qsizetype eexec = file.indexOf("eexec");
        if (eexec < 0)
            return std::nullopt;
        // The encrypted part never starts with white space.
        qsizetype start = eexec + 5;
        while (start < file.size() && isPostScriptSpace(file[start]))
            ++start;
        // The trailer: 512 zeros, in lines, before "cleartomark".
        qsizetype end = file.size();
        if (const qsizetype mark = file.lastIndexOf("cleartomark"); mark > start) {
            end = mark;
            int zeros = 0;
            // Walks back from "cleartomark" and stops at the 512th zero, so bytes of the encrypted
            // part that happen to look like '0' are not taken as well.
            while (end > start && zeros < 512 && (file[end - 1] == '0' || isPostScriptSpace(file[end - 1]))) {
                zeros += file[end - 1] == '0' ? 1 : 0;
                --end;
            }
        }
        parts.m_clear = file.left(start);
        parts.m_encrypted = file.mid(start, end - start);
        parts.m_trailer = file.mid(end);
        if (parts.m_encrypted.size() >= 4 && looksHex(parts.m_encrypted))
            parts.m_encrypted = QByteArray::fromHex(parts.m_encrypted);
    }
    if (parts.m_encrypted.size() < 4 || !parts.m_clear.contains("eexec"))
        return std::nullopt;
    return parts;
}

std::optional<PdfType1Program> PdfType1Program::subset(const QSet<QByteArray>& names, const QByteArray& fontName) const
{
    const QByteArray plain = decrypt(m_encrypted, kEexecKey);
    const std::optional<CharStrings> charStrings = readCharStrings(plain);
    const std::optional<QByteArray> clear = renamed(m_clear, fontName);
    if (!charStrings || !clear)
        return std::nullopt;
    QSet<QByteArray> keep = names;
    keep.insert(".notdef");
    // Must run before the copying loop, which takes just the names in `keep`.
    addSeacComponents(keep, charStrings->entries, lenIVOf(plain));

    QByteArray body;
    qsizetype kept = 0;
    for (const CharString& e : charStrings->entries) {
        if (!keep.contains(e.name))
            continue;
        // Copied with its charstring still encrypted, in the font's own order.
        body += plain.mid(e.start, e.end - e.start) + '\n';
        ++kept;
    }
    // Without entries the header runs up to "end", and the splice below still holds.
    const qsizetype first = charStrings->entries.isEmpty() ? charStrings->end : charStrings->entries.first().start;
    // The count is written from the entries really copied, so names the font lacks do not inflate
    // it.
    const QByteArray out = plain.left(charStrings->countStart) + QByteArray::number(kept)
                           + plain.mid(charStrings->countEnd, first - charStrings->countEnd) + body
                           + plain.mid(charStrings->end);

    // The four leading bytes of the original, changed where the result
    // would read as hexadecimal.
    QByteArray lead = plain.left(4);
    QByteArray encrypted = encrypt(lead + out.mid(4), kEexecKey);
    // The first cipher byte is the lead byte XOR 217, the key's high byte. With `i` 0 it is 217,
    // no hexadecimal digit, so one pass is enough. Readers discard these four bytes, so changing
    // them loses nothing, but everything after them has to be encrypted again.
    for (int i = 0; looksHex(encrypted) && i < 256; ++i) {
        lead[0] = char(i);
        encrypted = encrypt(lead + out.mid(4), kEexecKey);
    }
    PdfType1Program result;
    result.m_clear = *clear;
    result.m_encrypted = encrypted;
    result.m_trailer = m_trailer;
    return result;
}
