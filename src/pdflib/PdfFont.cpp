/*
 * Turns a font name or a catalogue face into an object that encodes text, measures it and writes
 * its PDF dictionaries. load reads the file into memory, opens it with FreeType and settles the
 * kind; encode then turns UTF-8 into codes and records what was used. Text that a one-byte font
 * cannot hold goes to a twin of the same face, picked with forText before encode, and runs splits
 * a Type 1 twin's codes over several font dictionaries. object and runs create the dictionaries
 * while text is written; finish completes them from the recorded use, so it has to follow the last
 * encode.
 */
#include "pdflib/PdfFont_p.h"

#include "pdflib/PdfCancel_p.h"

#include "pdflib/PdfFontCatalog.h"
#include "pdflib/PdfType1Program_p.h"
#include "platform/CSharedLibrary.h"

#include <QFile>
#include <QSet>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H

#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Code points of WinAnsiEncoding's codes 0x80 to 0x9F (0 where unused);
// the codes from 0xA0 up are those of Latin-1.
constexpr char16_t kWinAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The glyph names WinAnsiEncoding gives the codes from 32 up (empty where
// it gives none).
constexpr const char* kWinAnsiNames[224] = {"space",
                                            "exclam",
                                            "quotedbl",
                                            "numbersign",
                                            "dollar",
                                            "percent",
                                            "ampersand",
                                            "quotesingle",
                                            "parenleft",
                                            "parenright",
                                            "asterisk",
                                            "plus",
                                            "comma",
                                            "hyphen",
                                            "period",
                                            "slash",
                                            "zero",
                                            "one",
                                            "two",
                                            "three",
                                            "four",
                                            "five",
                                            "six",
                                            "seven",
                                            "eight",
                                            "nine",
                                            "colon",
                                            "semicolon",
                                            "less",
                                            "equal",
                                            "greater",
                                            "question",
                                            "at",
                                            "A",
                                            "B",
                                            "C",
                                            "D",
                                            "E",
                                            "F",
                                            "G",
                                            "H",
                                            "I",
                                            "J",
                                            "K",
                                            "L",
                                            "M",
                                            "N",
                                            "O",
                                            "P",
                                            "Q",
                                            "R",
                                            "S",
                                            "T",
                                            "U",
                                            "V",
                                            "W",
                                            "X",
                                            "Y",
                                            "Z",
                                            "bracketleft",
                                            "backslash",
                                            "bracketright",
                                            "asciicircum",
                                            "underscore",
                                            "grave",
                                            "a",
                                            "b",
                                            "c",
                                            "d",
                                            "e",
                                            "f",
                                            "g",
                                            "h",
                                            "i",
                                            "j",
                                            "k",
                                            "l",
                                            "m",
                                            "n",
                                            "o",
                                            "p",
                                            "q",
                                            "r",
                                            "s",
                                            "t",
                                            "u",
                                            "v",
                                            "w",
                                            "x",
                                            "y",
                                            "z",
                                            "braceleft",
                                            "bar",
                                            "braceright",
                                            "asciitilde",
                                            "",
                                            "Euro",
                                            "",
                                            "quotesinglbase",
                                            "florin",
                                            "quotedblbase",
                                            "ellipsis",
                                            "dagger",
                                            "daggerdbl",
                                            "circumflex",
                                            "perthousand",
                                            "Scaron",
                                            "guilsinglleft",
                                            "OE",
                                            "",
                                            "Zcaron",
                                            "",
                                            "",
                                            "quoteleft",
                                            "quoteright",
                                            "quotedblleft",
                                            "quotedblright",
                                            "bullet",
                                            "endash",
                                            "emdash",
                                            "tilde",
                                            "trademark",
                                            "scaron",
                                            "guilsinglright",
                                            "oe",
                                            "",
                                            "zcaron",
                                            "Ydieresis",
                                            "space",
                                            "exclamdown",
                                            "cent",
                                            "sterling",
                                            "currency",
                                            "yen",
                                            "brokenbar",
                                            "section",
                                            "dieresis",
                                            "copyright",
                                            "ordfeminine",
                                            "guillemotleft",
                                            "logicalnot",
                                            "hyphen",
                                            "registered",
                                            "macron",
                                            "degree",
                                            "plusminus",
                                            "twosuperior",
                                            "threesuperior",
                                            "acute",
                                            "mu",
                                            "paragraph",
                                            "periodcentered",
                                            "cedilla",
                                            "onesuperior",
                                            "ordmasculine",
                                            "guillemotright",
                                            "onequarter",
                                            "onehalf",
                                            "threequarters",
                                            "questiondown",
                                            "Agrave",
                                            "Aacute",
                                            "Acircumflex",
                                            "Atilde",
                                            "Adieresis",
                                            "Aring",
                                            "AE",
                                            "Ccedilla",
                                            "Egrave",
                                            "Eacute",
                                            "Ecircumflex",
                                            "Edieresis",
                                            "Igrave",
                                            "Iacute",
                                            "Icircumflex",
                                            "Idieresis",
                                            "Eth",
                                            "Ntilde",
                                            "Ograve",
                                            "Oacute",
                                            "Ocircumflex",
                                            "Otilde",
                                            "Odieresis",
                                            "multiply",
                                            "Oslash",
                                            "Ugrave",
                                            "Uacute",
                                            "Ucircumflex",
                                            "Udieresis",
                                            "Yacute",
                                            "Thorn",
                                            "germandbls",
                                            "agrave",
                                            "aacute",
                                            "acircumflex",
                                            "atilde",
                                            "adieresis",
                                            "aring",
                                            "ae",
                                            "ccedilla",
                                            "egrave",
                                            "eacute",
                                            "ecircumflex",
                                            "edieresis",
                                            "igrave",
                                            "iacute",
                                            "icircumflex",
                                            "idieresis",
                                            "eth",
                                            "ntilde",
                                            "ograve",
                                            "oacute",
                                            "ocircumflex",
                                            "otilde",
                                            "odieresis",
                                            "divide",
                                            "oslash",
                                            "ugrave",
                                            "uacute",
                                            "ucircumflex",
                                            "udieresis",
                                            "yacute",
                                            "thorn",
                                            "ydieresis"};

// The character a reader takes from `glyph` shown for `c`. The missing
// glyph stands for every character the face lacks, so it reads back as the
// replacement character, never as one of them.
char32_t readBackAs(unsigned glyph, char32_t c)
{
    return glyph == 0 ? U'\uFFFD' : c;
}

// The inverse of winAnsiCode for codes 0 to 255. An unused code gives 0, which callers read as "no
// character": 0x81 gives 0, while 0x92 gives U+2019.
char32_t winAnsiToUnicode(unsigned code)
{
    // Only 0x80 to 0x9F differ from Latin-1, so they alone go through the table; its 32 entries
    // are indexed from 0x80.
    if (code >= 0x80 && code < 0xA0)
        return kWinAnsiHigh[code - 0x80];
    return code;
}

// WinAnsi code of a character; '?' when the encoding cannot hold it.
unsigned char winAnsiCode(char32_t c)
{
    // Control characters become a space and so count as representable: a tab or line break does
    // not send text to a twin.
    if (c < 0x20)
        return ' ';
    // ASCII and the upper half of Latin-1 have the same numbers in WinAnsi. U+0080 to U+009F are
    // left out on purpose, since those codes mean other characters here; they end as '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // The position in the table is the code less 0x80: U+20AC is found at 0 and gives 0x80, U+2122
    // at 25 and gives 0x99.
    for (unsigned i = 0; i < 32; ++i)
        if (kWinAnsiHigh[i] != 0 && kWinAnsiHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    // '?' is also the code of a real question mark, so a caller that wants to know whether a
    // character fits has to test for '?' first, as pdfWinAnsiHolds and forText do.
    return '?';
}

// Decodes through QString, so malformed UTF-8 arrives as U+FFFD instead of failing, and a
// character beyond U+FFFF is one element, not a surrogate pair.
std::u32string codePoints(std::string_view utf8)
{
    const QList<uint> ucs4 = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

bool hasTable(FT_Face face, FT_ULong tag)
{
    // With no buffer and a length of 0, FreeType only reports the table's size. A table that is
    // present but empty counts as absent.
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

std::string pdfNameText(const QString& name)
{
    // Characters that would need escaping in a PDF name are dropped, not escaped: "My Font (X)"
    // becomes "MyFontX". A name with nothing left, such as one wholly in Chinese characters,
    // becomes "Font", so the result is never empty.
    std::string out;
    for (const QChar c : name)
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QStringLiteral("()<>[]{}/%#").contains(c))
            out += char(c.unicode());
    return out.empty() ? std::string("Font") : out;
}

// Six capital letters that name a subset, taken from the glyphs it holds.
std::string subsetTag(const QMap<unsigned, char32_t>& used)
{
    quint64 hash = 1469598103934665603ULL;
    // Only the glyph ids are mixed in, and the map yields them in ascending order, so the same set
    // of glyphs gives the same tag whatever order the text used them in. The characters have no
    // influence.
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        hash = (hash ^ it.key()) * 1099511628211ULL;
    std::string tag(6, 'A');
    // The hash is written as six base-26 digits, lowest first: a remainder of 0 gives 'A' and 25
    // gives 'Z'.
    for (char& c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    // The plus sign between tag and font name is the PDF convention by which readers recognise a
    // subset.
    return tag + "+";
}

// Writes the low 16 bits as four digits, filled from the right, so 0x41 gives "0041". Higher bits
// are lost; larger characters have to pass through utf16Hex.
std::string hex4(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4)
        s[size_t(i)] = digits[v & 0xF];
    return s;
}

// ToUnicode values are UTF-16BE, so a character beyond U+FFFF needs a surrogate pair.
std::string utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return hex4(unsigned(c));
    // For U+1F600 this leaves 0xF600; the upper ten bits are 0x3D and the lower ten 0x200, which
    // gives "D83DDE00".
    c -= 0x10000;
    return hex4(0xD800 + unsigned(c >> 10)) + hex4(0xDC00 + unsigned(c & 0x3FF));
}

// The ToUnicode map of two-byte codes, or of one-byte codes with `oneByte`.
std::string toUnicodeCMap(const QMap<unsigned, char32_t>& used, bool oneByte = false)
{
    std::string body;
    auto it = used.cbegin();
    while (it != used.cend()) {
        // The entries are collected first because their count stands before them. A block may hold
        // at most 100 entries, so 250 codes make blocks of 100, 100 and 50.
        std::string chunk;
        int n = 0;
        for (; it != used.cend() && n < 100; ++it, ++n) {
            // A one-byte code must be written with two digits to match the <00> <FF> code space
            // below: "0041" is cut to "41".
            const std::string code = oneByte ? hex4(it.key()).substr(2) : hex4(it.key());
            chunk.append("<").append(code).append("> <").append(utf16Hex(it.value())).append(">\n");
        }
        body += std::to_string(n) + " beginbfchar\n" + chunk + "endbfchar\n";
    }
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n"
           + std::string(oneByte ? "<00> <FF>" : "<0000> <FFFF>") + "\nendcodespacerange\n" + body
           + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Rounds to a whole number, with halves going away from zero. Font measures are given in
// thousandths of the em, so 556.4 is written as 556.
QPDFObjectHandle number(double v)
{
    return QPDFObjectHandle::newInteger(std::llround(v));
}

// HarfBuzz's subsetter, loaded on the first font subset (HarfBuzz itself
// comes with Qt): its calls by their own names and types.
#define VELMORA_HB_SUBSET_CALLS(X)                                                                                     \
    X(hb_subset_input_create_or_fail)                                                                                  \
    X(hb_subset_input_destroy)                                                                                         \
    X(hb_subset_input_glyph_set)                                                                                       \
    X(hb_subset_input_set_flags)                                                                                       \
    X(hb_subset_input_unicode_set)                                                                                     \
    X(hb_subset_or_fail)

// subsetProgram reaches the subsetter through the members made from the list above, so a further
// hb-subset call has to be added to that list before it can be used here.
struct HbSubset {
    VELMORA_CALL_TABLE(VELMORA_HB_SUBSET_CALLS)

    // Null when the library or one of its calls is missing.
    static const HbSubset* Get() { return CSharedLibrary::Load<HbSubset>("libharfbuzz-subset.so.0"); }
};

// hb-subset keeping glyph ids, so codes already in the content stay valid,
// of the glyphs in `used` with their characters (a cmap for readers that
// want one), or of the whole face when `used` is null (which turns a face of
// a collection into a font file of its own).
QByteArray subsetProgram(const QByteArray& data, int index, const QMap<unsigned, char32_t>* used)
{
    const HbSubset* const hb = HbSubset::Get();
    if (!hb)
        throw std::runtime_error("libharfbuzz-subset.so.0 cannot be loaded to subset a font");
    // The blob borrows the bytes of `data` without copying them, which works because every object
    // built on it is released before this function returns.
    hb_blob_t* blob =
        hb_blob_create(data.constData(), unsigned(data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, unsigned(index));
    // The face holds its own reference to the blob, so this gives up only ours.
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        throw std::runtime_error("out of memory while subsetting a font");
    }
    // Both sets belong to the input and go with it; they must not be destroyed here.
    hb_set_t* glyphs = hb->hb_subset_input_glyph_set(input);
    hb_set_t* characters = hb->hb_subset_input_unicode_set(input);
    // Glyph 0 is the missing glyph and has to stay in the font even when the text never showed it.
    hb_set_add(glyphs, 0);
    if (used) {
        for (auto it = used->cbegin(); it != used->cend(); ++it) {
            hb_set_add(glyphs, it.key());
            // Glyph 0 is recorded with U+FFFD. Adding that character would ask for the face's own
            // replacement character glyph, which the text did not use.
            if (it.key() != 0)
                hb_set_add(characters, it.value());
        }
    } else {
        hb_set_add_range(glyphs, 0, hb_face_get_glyph_count(face) - 1);
        hb_face_collect_unicodes(face, characters);
    }
    // Without this flag the kept glyphs would be renumbered from 0 up, and the two-byte glyph ids
    // that encode has already put into the content would point at other glyphs.
    hb->hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb->hb_subset_or_fail(face, input);
    // Input and source face are released before the result is tested, so the throw below leaks
    // neither.
    hb->hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!subset)
        throw std::runtime_error("the font could not be subset");
    hb_blob_t* out = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(out, &length);
    // Copies the bytes, since the blob that owns them is destroyed on the next line.
    QByteArray result(bytes, qsizetype(length));
    hb_blob_destroy(out);
    hb_face_destroy(subset);
    return result;
}

// A TrueType or OpenType collection starts with this tag and holds several faces, so its bytes
// cannot be embedded as one font, not even for face 0.
bool isCollection(const QByteArray& data)
{
    return data.startsWith("ttcf");
}

// The bare CFF table of an OpenType font, which a CIDFont can embed from
// PDF 1.3 on (the whole OpenType file needs 1.6); the file itself when it
// has none (CFF2).
QByteArray cffTable(const QByteArray& sfnt)
{
    hb_blob_t* blob =
        hb_blob_create(sfnt.constData(), unsigned(sfnt.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    // Face 0 is right here because fontProgram passes a file with a single font: either the
    // untouched file or the subsetter's output.
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_t* table = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(table, &length);
    // A missing table comes back as an empty blob, so a length of 0 means the font has none. The
    // bytes are copied before the blobs are released.
    QByteArray result = length > 0 ? QByteArray(bytes, qsizetype(length)) : sfnt;
    hb_blob_destroy(table);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return result;
}

// Sets both the data and the three lengths, which have to agree. finishType1Program calls it a
// second time on the same stream, so descriptors that already refer to the stream get the subset
// without being changed.
void setType1Program(QPDFObjectHandle stream, const PdfType1Program& program)
{
    stream.replaceStreamData(program.bytes().toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    // A PDF reader needs the sizes of the program's clear text, its encrypted part and its closing
    // part to tell them apart.
    const std::array<qsizetype, 3> lengths = program.lengths();
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Length1", QPDFObjectHandle::newInteger(lengths[0]));
    dict.replaceKey("/Length2", QPDFObjectHandle::newInteger(lengths[1]));
    dict.replaceKey("/Length3", QPDFObjectHandle::newInteger(lengths[2]));
}

// The PDF name of a glyph ("/Aacute").
QPDFObjectHandle glyphName(FT_Face face, unsigned glyph)
{
    // The buffer starts zeroed, so a face without glyph names and a glyph with an empty name both
    // end in "/.notdef". A name that does not fit is cut short by FreeType.
    char name[128] = {};
    std::string pdfName("/");
    if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0 || !name[0])
        pdfName.append(".notdef");
    else
        pdfName.append(name);
    return QPDFObjectHandle::newName(pdfName);
}

} // namespace

// Returns null with the reason in `error` when the font is unknown or unusable, but throws when
// the file source refuses the file or reports a cancel. For a standard font `embed` is not looked
// at: its file only supplies metrics.
std::unique_ptr<PdfFont> PdfFont::load(FT_LibraryRec_* library, const QString& name, bool embed, QString* error,
                                       const PdfFontFileSource* files)
{
    std::unique_ptr<PdfFont> font(new PdfFont);
    font->m_name = name;
    font->m_files = files;
    // The standard names are tested first, so they never reach the catalogue's resolve.
    if (PdfFontCatalog::isStandardFont(name)) {
        const QString file = PdfFontCatalog::standardFontFile(name);
        if (file.isEmpty()) {
            *error = QStringLiteral("Metrics of the standard font '%1' are not installed (fonts-urw-base35)").arg(name);
            return nullptr;
        }
        // These two have an encoding of their own. The flag must be set before readStandardWidths,
        // which would otherwise look their codes up as WinAnsi characters.
        font->m_symbolic = name == QLatin1String("Symbol") || name == QLatin1String("ZapfDingbats");
        if (!font->open(library, file, 0, error))
            return nullptr;
        font->readStandardWidths();
        return font;
    }
    const std::optional<PdfFontFace> face = PdfFontCatalog::resolve(name);
    if (!face) {
        *error = QStringLiteral("Font '%1' not found").arg(name);
        return nullptr;
    }
    std::unique_ptr<PdfFont> loaded = load(library, *face, embed, error, files);
    if (loaded)
        loaded->m_name = name; // as asked, so that its twin loads the same way
    return loaded;
}

// Loads one particular face. The steps depend on each other: the kind needs the opened face, the
// charmap choice needs the face too, and the widths are looked up through the chosen charmap.
std::unique_ptr<PdfFont> PdfFont::load(FT_LibraryRec_* library, const PdfFontFace& face, bool embed, QString* error,
                                       const PdfFontFileSource* files)
{
    std::unique_ptr<PdfFont> font(new PdfFont);
    const QString name = face.name();
    font->m_name = name;
    font->m_files = files;
    const bool type1 = face.kind == PdfFontFace::Kind::Type1;
    font->m_embed = embed;
    font->m_index = face.index;
    if (!font->open(library, face.file, face.index, error))
        return nullptr;
    // Type 1 files are not sfnt containers and so pass by this test; anything else must be one,
    // because its tables decide the kind below.
    if (!type1 && !FT_IS_SFNT(font->m_face)) {
        *error = QStringLiteral("Font '%1' is neither TrueType nor OpenType").arg(name);
        return nullptr;
    }
    // A glyf table means TrueType outlines. An sfnt without one is treated as CFF, which decides
    // the descendant's subtype and the way its program is embedded.
    if (type1)
        font->m_kind = Kind::Type1;
    else
        font->m_kind = hasTable(font->m_face, TTAG_glyf) ? Kind::TrueType : Kind::OpenTypeCff;
    // A face that is not embedded is only named in the PDF, and the reader finds or substitutes
    // it.
    font->m_byName = !font->m_embed;
    // Kept because forText may have to load a twin much later; the library must therefore outlive
    // this font.
    font->m_library = library;
    // The licence bits of the OS/2 table, or of a Type 1 face's FontInfo.
    if (font->m_embed && (FT_Get_FSType_Flags(font->m_face) & 0x000F) == FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING) {
        *error = QStringLiteral("The licence of font '%1' does not allow embedding it").arg(name);
        return nullptr;
    }
    // Symbol fonts often have no Unicode charmap. With the symbol one selected, glyphOf tries the
    // characters again at 0xF000.
    if (FT_Select_Charmap(font->m_face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(font->m_face, FT_ENCODING_MS_SYMBOL);
    // A face that is only named needs no parsed program, so a Type 1 file that cannot be embedded
    // is refused only when embedding was asked for.
    if (type1 && font->m_embed) {
        font->m_type1 = PdfType1Program::fromFile(font->m_data);
        if (!font->m_type1) {
            *error = QStringLiteral("Font file '%1' holds no Type 1 program that can be embedded").arg(face.file);
            return nullptr;
        }
    }
    if (font->singleByte())
        font->readStandardWidths();
    return font;
}

// The FreeType face reads from m_data without a copy. This body runs before the members are
// destroyed, so the face is gone before its bytes; the library must still exist at that point.
PdfFont::~PdfFont()
{
    if (m_face)
        FT_Done_Face(m_face);
}

// Fills m_data, m_face and m_metrics. With a file source set, the source decides which file is
// really read; messages still name the file that was asked for.
bool PdfFont::open(FT_LibraryRec_* library, const QString& file, int index, QString* error)
{
    QFile f(file);
    if (m_files && *m_files) {
        const PdfFontFileAnswer answer = (*m_files)(QFile::encodeName(file).toStdString());
        switch (answer.kind) {
        case PdfFontFileAnswer::Kind::Read:
            // The answer may name another path than the one asked for, and that one is opened
            // instead.
            f.setFileName(QFile::decodeName(QByteArray::fromStdString(answer.file)));
            break;
        // A refusal is thrown, not reported through `error`, so it also passes out of forText,
        // where an ordinary failure to load a twin is swallowed.
        case PdfFontFileAnswer::Kind::Refused:
            throw PdfLibError(PdfErrFontRefused, PdfLibError::Category::InputOutput, answer.message, std::string(),
                              QFile::encodeName(file).toStdString());
        case PdfFontFileAnswer::Kind::Cancelled: pdfThrowCancelled();
        }
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read font file '%1': %2").arg(file, f.errorString());
        return false;
    }
    // The face opened below points into these bytes, so m_data must not be changed as long as
    // m_face lives.
    m_data = f.readAll();
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_data.constData()), FT_Long(m_data.size()), index,
                           &m_face)
        != 0) {
        // The destructor releases a face that is not null, so a failed open has to leave null
        // behind.
        m_face = nullptr;
        *error = QStringLiteral("Font file '%1' is damaged or of an unknown kind").arg(file);
        return false;
    }
    readMetrics();
    return true;
}

// All measures are kept as fractions of the em, ready to be multiplied by a font size: an ascender
// of 1900 in a 2048-unit face becomes about 0.928.
void PdfFont::readMetrics()
{
    const double em = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
    m_metrics.ascender = m_face->ascender / em;
    m_metrics.descender = m_face->descender / em;
    // A face that records no underline thickness keeps the values m_metrics already had.
    if (m_face->underline_thickness > 0) {
        m_metrics.underlinePosition = m_face->underline_position / em;
        m_metrics.underlineThickness = m_face->underline_thickness / em;
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    // sCapHeight exists only from version 2 of the OS/2 table on. Otherwise the top of the letter
    // H serves; a face with neither keeps the previous value.
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
        m_metrics.capHeight = os2->sCapHeight / em;
    else if (FT_UInt h = FT_Get_Char_Index(m_face, 'H'); h && FT_Load_Glyph(m_face, h, FT_LOAD_NO_SCALE) == 0)
        m_metrics.capHeight = m_face->glyph->metrics.horiBearingY / em;
    // This has to follow the cap height, which is its fallback: capitals of 0.7 em put the line at
    // 0.28 em.
    m_metrics.strikeoutPosition =
        os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition / em : m_metrics.capHeight * 0.4;
    // Fonts with missing line metrics would let capitals leave a fitted box.
    m_metrics.ascender = std::max(m_metrics.ascender, m_metrics.capHeight);
    // A descender must lie below the baseline, hence be negative. A face that gives 0 or a
    // positive number gets a fifth of an em, so that boxes leave room under the baseline.
    if (m_metrics.descender >= 0)
        m_metrics.descender = -0.2;
}

// Fills the table of widths by one-byte code, in fractions of the em. A code without a glyph keeps
// the value it had.
void PdfFont::readStandardWidths()
{
    const double em = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
    for (unsigned code = 0; code < 256; ++code) {
        FT_UInt glyph = 0;
        if (m_symbolic) {
            // The symbol fonts' own encoding, where FreeType exposes it.
            for (int i = 0; i < m_face->num_charmaps && !glyph; ++i) {
                // The charmaps are tried in turn until one yields a glyph, and the last one tried
                // stays selected on the face.
                FT_Set_Charmap(m_face, m_face->charmaps[i]);
                const FT_Encoding e = m_face->charmaps[i]->encoding;
                // An Adobe custom charmap takes the code as it is, while a Microsoft symbol
                // charmap places it in the private area: code 0x41 is looked up at 0xF041.
                if (e == FT_ENCODING_ADOBE_CUSTOM)
                    glyph = FT_Get_Char_Index(m_face, code);
                else if (e == FT_ENCODING_MS_SYMBOL)
                    glyph = FT_Get_Char_Index(m_face, 0xF000 + code);
            }
        } else if (const char32_t c = winAnsiToUnicode(code)) {
            glyph = FT_Get_Char_Index(m_face, c);
        }
        FT_Fixed advance = 0;
        if (glyph && FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            m_widths[code] = double(advance) / em;
    }
    // winAnsiCode puts '?' in place of characters it cannot hold, so that code needs a width even
    // if the face has no such glyph; half an em stands in.
    if (!m_symbolic)
        m_widths['?'] = m_widths['?'] > 0 ? m_widths['?'] : 0.5;
}

// Returns 0, the missing glyph, when the face has none for the character.
unsigned PdfFont::glyphOf(char32_t c) const
{
    if (FT_UInt g = FT_Get_Char_Index(m_face, c))
        return g;
    // Symbol charmaps keep their 256 codes at 0xF000 to 0xF0FF, so 'A' (0x41) is tried again at
    // 0xF041. Larger characters have no place there.
    if (m_face->charmap && m_face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c < 0x100)
        return FT_Get_Char_Index(m_face, 0xF000 + c);
    return 0;
}

// Advance in fractions of the em, without kerning: 1139 units of 2048 give about 0.556. Results
// are cached even though the method is const.
double PdfFont::advanceOf(unsigned glyph) const
{
    const auto it = m_advances.constFind(glyph);
    if (it != m_advances.cend())
        return *it;
    // If FreeType cannot give an advance this stays 0, and that 0 is cached like any other width.
    FT_Fixed advance = 0;
    FT_Get_Advance(m_face, glyph, FT_LOAD_NO_SCALE, &advance);
    const double width = double(advance) / (m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000);
    m_advances.insert(glyph, width);
    return width;
}

bool PdfFont::lacks(char32_t c) const
{
    // Text in WinAnsiEncoding shows '?' or leaves the glyph to the reader.
    if (c < 0x20 || (singleByte() && !m_ownCodes))
        return false;
    // Only fonts that encode by glyph get here; for them a character without a glyph would be
    // drawn as the missing glyph.
    return glyphOf(c) == 0;
}

// Splits the font's name into a family and a style with which a similar face can be looked up.
PdfFont::StandInRequest PdfFont::standInRequest() const
{
    static const QStringList kStyles{QStringLiteral("BoldItalic"), QStringLiteral("Bold"), QStringLiteral("Italic")};
    if (m_kind == Kind::Standard) {
        // The standard names carry their style in the name: "Times-BoldItalic" gives serif with
        // "BoldItalic", "Helvetica-Oblique" gives sans-serif with "Italic". Symbol and
        // ZapfDingbats also end as plain sans-serif.
        const bool bold = m_name.contains(QLatin1String("Bold"));
        const bool italic = m_name.contains(QLatin1String("Oblique")) || m_name.contains(QLatin1String("Italic"));
        QString family = QStringLiteral("sans-serif");
        if (m_name.startsWith(QLatin1String("Times")))
            family = QStringLiteral("serif");
        else if (m_name.startsWith(QLatin1String("Courier")))
            family = QStringLiteral("monospace");
        QString style = bold ? QStringLiteral("Bold") : QString();
        if (italic)
            style += QStringLiteral("Italic");
        return {family, style};
    }
    // Other names may end in a comma and a style: "Foo,Bold" gives "Foo" and "Bold". The comma is
    // part of the match, so "Foo,BoldItalic" cannot be taken for "Italic".
    for (const QString& style : kStyles)
        if (m_name.endsWith(QLatin1Char(',') + style))
            return {m_name.left(m_name.size() - style.size() - 1), style};
    return {m_name, QString()};
}

std::u32string pdfCodePoints(std::string_view utf8)
{
    return codePoints(utf8);
}

// Tests '?' by itself, because winAnsiCode returns the same code for a real question mark and for
// a character it cannot hold. Control characters count as held, since they turn into spaces.
bool pdfWinAnsiHolds(char32_t c)
{
    return c == '?' || winAnsiCode(c) != '?';
}

// Returns the font that should encode this text: this one, or a twin that takes its characters
// straight from the face. The twin belongs to this font, and the codes must be encoded, measured
// and written with the font returned.
PdfFont* PdfFont::forText(std::string_view utf8)
{
    // These fonts already address glyphs directly, so a twin could not show more than they do.
    if (m_ownCodes || (!m_byName && m_kind != Kind::Type1))
        return this;
    const std::u32string text = codePoints(utf8);
    const bool fits =
        std::all_of(text.begin(), text.end(), [](char32_t c) { return c == '?' || winAnsiCode(c) != '?'; });
    if (fits)
        return this;
    if (!m_twin) {
        // Nothing typed is lost: the characters come from the face itself.
        QString error;
        // The twin is embedded even if this font is only named, because a reader's substitute
        // could not be addressed by this face's glyphs.
        m_twin = load(m_library, m_name, true, &error, m_files);
        // The reason is dropped, and the text stays with this font, which shows '?' for what it
        // cannot hold. A licence that forbids embedding is one such case. m_twin remains null, so
        // the next such text tries again.
        if (!m_twin)
            return this;
        // A simple Type 1 font takes one-byte codes, so glyph ids cannot serve as codes as they do
        // in the other twins; codeOfGlyph hands out codes instead.
        if (m_kind == Kind::Type1) {
            m_twin->m_ownCodes = true;
            // With an owner set, the twin writes no program of its own, and the owner's subset has
            // to include the twin's glyphs.
            m_twin->m_owner = m_embed ? this : nullptr; // one copy of the program
        }
    }
    return m_twin.get();
}

// Returns the bytes to show and also records what they use. finish builds subsets and ToUnicode
// maps from that record, so text that is shown must have been encoded by this same font.
QByteArray PdfFont::encode(std::string_view utf8)
{
    QByteArray codes;
    for (const char32_t c : codePoints(utf8)) {
        if (m_ownCodes) {
            // The high byte selects one of the twin's font dictionaries and the low byte the code
            // in it; runs takes the pair apart again.
            const quint16 code = codeOfGlyph(glyphOf(c), c);
            codes.append(char(code >> 8));
            codes.append(char(code & 0xFF));
            continue;
        }
        if (singleByte()) {
            // A symbolic font has its own encoding, so characters below 0x100 pass through as
            // codes. Others become '?', which there is simply whatever sign the font has at that
            // code.
            const unsigned char code = m_symbolic ? (c < 0x100 ? c : '?') : winAnsiCode(c);
            m_usedCodes.set(code);
            codes.append(char(code));
            continue;
        }
        const unsigned glyph = glyphOf(c);
        // Several characters can share a glyph, but a code reads back as one only; the first one
        // encoded wins.
        if (!m_used.contains(glyph))
            m_used.insert(glyph, readBackAs(glyph, c));
        // The code is the glyph id itself, high byte first, as Identity-H expects: glyph 0x0123
        // becomes the bytes 01 23.
        codes.append(char(glyph >> 8));
        codes.append(char(glyph & 0xFF));
    }
    return codes;
}

// The code of a Type 1 twin's glyph, given on its first use: the font
// (a high byte of 0, 1, ...) and its code there (1 to 255; 0 is the
// missing glyph, in the first font).
quint16 PdfFont::codeOfGlyph(unsigned glyph, char32_t c)
{
    // A code once given must not change, because content already written may contain it.
    const auto it = m_glyphCodes.constFind(glyph);
    if (it != m_glyphCodes.cend())
        return *it;
    // Counts the real glyphs that have codes. The missing glyph is left out, as its fixed code 0
    // takes no place in the sequence.
    const qsizetype taken = m_glyphCodes.size() - (m_glyphCodes.contains(0) ? 1 : 0);
    // The first glyph gets 0x0001 and the 255th gets 0x00FF. For the next, taken is 255, so the
    // high byte becomes 1 and the low byte starts again at 1: 0x0101. A low byte of 0 is thus used
    // by the missing glyph alone.
    const auto code = glyph == 0 ? quint16(0) : quint16((taken / 255) << 8 | (taken % 255 + 1));
    m_glyphCodes.insert(glyph, code);
    // Codes skip 0x0100, 0x0200 and so on, so the table can grow by two entries at once; the
    // skipped one holds glyph 0.
    if (m_codeGlyphs.size() <= code)
        m_codeGlyphs.resize(size_t(code) + 1);
    m_codeGlyphs[code] = glyph;
    // For a twin with its own codes m_used is keyed by code, not by glyph id as for the two-byte
    // fonts. Code that reads it has to know which of the two it has.
    m_used.insert(code, readBackAs(glyph, c));
    return code;
}

// The glyph of the code at `i`, moving `i` past it.
unsigned PdfFont::glyphOfCode(const QByteArray& codes, qsizetype& i) const
{
    // char may be signed, so the bytes are widened through unsigned char; otherwise 0xE9 would
    // become a huge number.
    const auto byte = [&](qsizetype at) { return unsigned(static_cast<unsigned char>(codes[at])); };
    if (!oneBytePerCode()) {
        // Both bytes must be there; encode writes them in pairs.
        const unsigned code = (byte(i) << 8) | byte(i + 1);
        i += 2;
        // A code that was never handed out gives the missing glyph.
        if (m_ownCodes)
            return code < m_codeGlyphs.size() ? m_codeGlyphs[code] : 0;
        return code;
    }
    const unsigned code = byte(i++);
    if (m_symbolic)
        return 0; // measured by code only
    return FT_Get_Char_Index(m_face, winAnsiToUnicode(code));
}

// Sum of the advances in ems; multiply by the font size for a length. One-byte codes use the same
// table that is written to /Widths, so the result matches what a reader advances.
double PdfFont::width(const QByteArray& codes) const
{
    double total = 0;
    if (oneBytePerCode()) {
        for (const char c : codes)
            total += m_widths[static_cast<unsigned char>(c)];
        return total;
    }
    // The condition asks for two bytes, so an odd byte at the end is ignored.
    for (qsizetype i = 0; i + 1 < codes.size();)
        total += advanceOf(glyphOfCode(codes, i));
    return total;
}

// Box of one glyph's outline in ems, cached. The missing glyph and glyphs that fail to load get an
// empty box at the origin.
const PdfFont::Extent& PdfFont::outlineOf(unsigned glyph) const
{
    auto it = m_outlines.constFind(glyph);
    if (it != m_outlines.cend())
        return *it;
    Extent e{0, 0, 0, 0};
    if (glyph && FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_SCALE) == 0) {
        FT_BBox box;
        // The control box encloses the curves' control points as well, so it can be somewhat
        // larger than the ink but never smaller, and it needs no curve arithmetic.
        FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
        const double em = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
        e = {box.xMin / em, box.yMin / em, box.xMax / em, box.yMax / em};
    }
    return *m_outlines.insert(glyph, e);
}

PdfFont::Extent PdfFont::extent(const QByteArray& codes) const
{
    // Starts from the line box, advance by ascender and descender, and only grows: if the last
    // glyph starts at 1.0, advances 0.3 and reaches 0.35 to the right, the width is 1.3 but xMax
    // becomes 1.35.
    Extent box{0, m_metrics.descender, width(codes), m_metrics.ascender};
    double pen = 0;
    for (qsizetype i = 0; i < codes.size();) {
        // Read before glyphOfCode moves `i` on. It is the whole code only in a one-byte font, and
        // is used for the width only there.
        const unsigned char code = static_cast<unsigned char>(codes[i]);
        const unsigned glyph = glyphOfCode(codes, i);
        const Extent& g = outlineOf(glyph);
        // Spaces and glyphs without an outline have an empty box and must not stretch the result,
        // but they still move the pen.
        if (g.xMax > g.xMin) {
            box.xMin = std::min(box.xMin, pen + g.xMin);
            box.xMax = std::max(box.xMax, pen + g.xMax);
            box.yMin = std::min(box.yMin, g.yMin);
            box.yMax = std::max(box.yMax, g.yMax);
        }
        pen += oneBytePerCode() ? m_widths[code] : advanceOf(glyph);
    }
    return box;
}

QPDFObjectHandle PdfFont::object(QPDF& pdf)
{
    // Created once and then reused, so one PdfFont serves one document. For two-byte fonts this is
    // a shell: finish adds the base font, the descendant and the ToUnicode map.
    if (m_object.isInitialized())
        return m_object;
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    if (singleByte()) {
        // A face written by name keeps its kind, so that a reader picks a
        // substitute of the same kind: TrueType, else a PostScript font.
        const bool trueType = m_byName && m_kind == Kind::TrueType;
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName(trueType ? "/TrueType" : "/Type1"));
        // A standard font must carry exactly its standard name for readers to recognise it; others
        // go by the name in their file. Standard fonts also get no descriptor.
        const std::string baseFont = m_kind == Kind::Standard ? m_name.toStdString() : postScriptName();
        dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + baseFont));
        if (m_kind != Kind::Standard)
            dict.replaceKey("/FontDescriptor", descriptor(pdf, QByteArray(), baseFont));
        if (m_ownCodes) {
            m_object = pdf.makeIndirectObject(dict);
            return m_object; // encoding and widths once the document's text is known
        }
        // Symbolic fonts fall through both branches and get no /Encoding, so the encoding built
        // into the font applies.
        if (m_kind == Kind::Type1 && m_embed)
            dict.replaceKey("/Encoding", type1Encoding());
        else if (!m_symbolic)
            dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
        setWidths(dict, 32, 255);
    } else {
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
        // Identity-H reads the text two bytes at a time and takes each pair as the glyph number,
        // which is what encode writes.
        dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    }
    m_object = pdf.makeIndirectObject(dict);
    return m_object;
}

// Both ends are included: /Widths must hold exactly last - first + 1 entries, in thousandths of
// the em, so 0.278 is written as 278.
void PdfFont::setWidths(QPDFObjectHandle dict, unsigned first, unsigned last) const
{
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    for (unsigned code = first; code <= last; ++code)
        widths.appendItem(number(m_widths[code] * 1000));
    dict.replaceKey("/Widths", widths);
}

// WinAnsiEncoding for an embedded Type 1 program, with the face's own
// names for the characters it names otherwise.
QPDFObjectHandle PdfFont::type1Encoding(const std::bitset<256>* only) const
{
    QPDFObjectHandle differences = QPDFObjectHandle::newArray();
    // `only`, when given, limits the list to the codes the text used, so that no glyph cut from a
    // subset is named.
    for (unsigned code = 32; code < 256; ++code) {
        const char* name = kWinAnsiNames[code - 32];
        // A code needs no entry if the face knows the standard name, since the base encoding then
        // finds the glyph.
        if (!*name || FT_Get_Name_Index(m_face, name) != 0 || (only && !only->test(code)))
            continue;
        // The glyph is found by its character and listed under the face's name for it: a face
        // without "mu" that calls the sign "uni00B5" gets the entry 181 /uni00B5. Characters the
        // face lacks are left out.
        if (const FT_UInt glyph = FT_Get_Char_Index(m_face, winAnsiToUnicode(code))) {
            differences.appendItem(QPDFObjectHandle::newInteger(code));
            differences.appendItem(glyphName(m_face, glyph));
        }
    }
    if (differences.getArrayNItems() == 0)
        return QPDFObjectHandle::newName("/WinAnsiEncoding");
    QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
    encoding.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
    encoding.replaceKey("/BaseEncoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    encoding.replaceKey("/Differences", differences);
    return encoding;
}

// Cuts a text into pieces that each use one font dictionary. Most fonts need a single piece; for a
// Type 1 twin the bytes 00 05 00 06 01 01 become 05 06 in the first font and 01 in the second.
std::vector<PdfFont::Run> PdfFont::runs(QPDF& pdf, const QByteArray& codes)
{
    if (!m_ownCodes)
        return {{object(pdf), codes}};
    std::vector<Run> result;
    unsigned current = 0;
    for (qsizetype i = 0; i + 1 < codes.size(); i += 2) {
        const unsigned plane = static_cast<unsigned char>(codes[i]);
        // The test for an empty result is needed because `current` starts at 0, which would
        // otherwise pass for an open run of the first font.
        if (result.empty() || plane != current)
            result.push_back({planeObject(pdf, plane), {}});
        current = plane;
        result.back().codes.append(codes[i + 1]);
    }
    return result;
}

// The font dictionary of a Type 1 twin's codes whose high byte is
// `plane`: the first is the twin's own, the others share its descriptor
// and so its program.
QPDFObjectHandle PdfFont::planeObject(QPDF& pdf, unsigned plane)
{
    QPDFObjectHandle first = object(pdf);
    // Entry n of m_planes is the font of high byte n + 1. All fonts up to the wanted one are made,
    // because text may ask for a later one first.
    while (m_planes.size() < plane) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        for (const char* key : {"/Type", "/Subtype", "/BaseFont", "/FontDescriptor"})
            dict.replaceKey(key, first.getKey(key));
        m_planes.push_back(pdf.makeIndirectObject(dict));
    }
    return plane == 0 ? first : m_planes[plane - 1];
}

void PdfFont::finishType1Codes(QPDF& pdf)
{
    // Runs one step past the size of m_planes, since plane 0 is m_object and not in that list.
    for (unsigned plane = 0; plane <= m_planes.size(); ++plane)
        finishType1Plane(pdf, plane);
}

// One font dictionary of a Type 1 twin: its codes as the document's text
// gave them, each naming its glyph, with its width and its character.
void PdfFont::finishType1Plane(QPDF& pdf, unsigned plane)
{
    QPDFObjectHandle font = plane == 0 ? m_object : m_planes[plane - 1];
    const unsigned base = plane << 8;
    QMap<unsigned, char32_t> used;
    // Takes the codes of this plane and strips the high byte: in plane 1 the keys 0x0100 to 0x01FF
    // become 0x00 to 0xFF.
    for (auto it = m_used.lowerBound(base); it != m_used.cend() && it.key() < base + 256; ++it)
        used.insert(it.key() - base, it.value());
    // A font that no code belongs to has no first or last key to write.
    if (used.isEmpty())
        return;
    const unsigned first = used.firstKey();
    const unsigned last = used.lastKey();
    QPDFObjectHandle differences = QPDFObjectHandle::newArray();
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    // In /Differences a number gives the code of the name after it and further names count up from
    // there, so one number is enough for the whole range.
    differences.appendItem(QPDFObjectHandle::newInteger(first));
    for (unsigned code = first; code <= last; ++code) {
        const unsigned glyph = m_codeGlyphs[base + code];
        differences.appendItem(glyphName(m_face, glyph));
        widths.appendItem(number(advanceOf(glyph) * 1000));
    }
    QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
    encoding.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
    encoding.replaceKey("/Differences", differences);
    font.replaceKey("/Encoding", encoding);
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(first));
    font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
    font.replaceKey("/Widths", widths);
    font.replaceKey("/ToUnicode", pdf.newStream(toUnicodeCMap(used, true)));
}

// The stream of an embedded Type 1 program, shared by a face and its twin.
QPDFObjectHandle PdfFont::type1FontFile(QPDF& pdf)
{
    // A twin with an owner hands on to it, so both descriptors refer to the same stream and the
    // program is stored once.
    if (m_owner)
        return m_owner->type1FontFile(pdf);
    if (!m_type1File.isInitialized()) {
        // The whole program goes in at first. The stream exists from now on, which is how
        // finishType1Program knows that there is something to cut.
        m_type1File = pdf.newStream();
        setType1Program(m_type1File, *m_type1);
    }
    return m_type1File;
}

// The glyphs shown with an embedded Type 1 program: those of its
// WinAnsiEncoding text (under the standard name too, where the face has
// it) and those its twin gave codes to, when they share the program.
QMap<unsigned, char32_t> PdfFont::type1Glyphs() const
{
    QMap<unsigned, char32_t> glyphs;
    for (unsigned code = 32; code < 256; ++code) {
        if (!m_usedCodes.test(code))
            continue;
        const char32_t c = winAnsiToUnicode(code);
        // Lookup by character and lookup by name can lead to different glyphs. type1Encoding
        // relies on the standard name where the face has it, and on the character otherwise, so
        // both are kept.
        glyphs.insert(FT_Get_Char_Index(m_face, c), c);
        if (const char* name = kWinAnsiNames[code - 32]; *name)
            glyphs.insert(FT_Get_Name_Index(m_face, name), c);
    }
    // A font that shares no program with a twin looks at its own table, which is filled if it is
    // itself a twin with its own codes.
    const PdfFont* twin = m_twin && m_twin->m_owner == this ? m_twin.get() : this;
    // m_glyphCodes leads from glyph to code and m_used from code to character, so this joins the
    // two into glyph and character.
    for (auto it = twin->m_glyphCodes.cbegin(); it != twin->m_glyphCodes.cend(); ++it)
        glyphs.insert(it.key(), twin->m_used.value(it.value()));
    // Failed lookups and a missing glyph shown by the twin both come in as 0, which stands for no
    // particular character.
    glyphs.remove(0);
    return glyphs;
}

// Cuts the embedded Type 1 program down to the glyphs shown with it and
// names it as a subset, in the program and in each font that shows it.
// Where the program cannot be cut, it stays whole under its own name.
void PdfFont::finishType1Program(bool subset)
{
    // A twin that shares its owner's program leaves the cutting to the owner, which knows the
    // glyphs of both. A program no dictionary refers to has no stream and needs nothing.
    if (!subset || m_owner || !m_type1 || !m_type1File.isInitialized())
        return;
    const QMap<unsigned, char32_t> glyphs = type1Glyphs();
    QSet<QByteArray> names;
    // Glyphs in a Type 1 program are identified by name. glyphName returns a PDF name, so its
    // leading slash is taken off.
    for (auto it = glyphs.cbegin(); it != glyphs.cend(); ++it)
        names.insert(glyphName(m_face, it.key()).getName().substr(1).c_str());
    const std::string fontName = subsetTag(glyphs) + postScriptName();
    const std::optional<PdfType1Program> program = m_type1->subset(names, QByteArray::fromStdString(fontName));
    if (!program)
        return;
    // Replaces the content of the existing stream, so every descriptor that refers to it now has
    // the subset.
    setType1Program(m_type1File, *program);
    const QPDFObjectHandle name = QPDFObjectHandle::newName("/" + fontName);
    // The name must agree in the program, the descriptor and each font dictionary. The further
    // planes share the descriptor, so only their /BaseFont is left to change.
    for (PdfFont* font : {this, m_twin && m_twin->m_owner == this ? m_twin.get() : nullptr}) {
        if (!font || !font->m_object.isInitialized())
            continue;
        font->m_object.getKey("/FontDescriptor").replaceKey("/FontName", name);
        font->m_object.replaceKey("/BaseFont", name);
        for (QPDFObjectHandle& plane : font->m_planes)
            plane.replaceKey("/BaseFont", name);
    }
    // The encoding written by object may name glyphs that are now cut, so it is built again for
    // the used codes. Fonts with their own codes got theirs in finishType1Plane.
    if (m_object.isInitialized() && !m_ownCodes)
        m_object.replaceKey("/Encoding", type1Encoding(&m_usedCodes));
}

QByteArray PdfFont::fontProgram(bool subset) const
{
    if (!m_embed)
        return {};
    // The file can go in as it is only if it holds this one font; a face from a collection is
    // first turned into a file of its own, even when no glyph is to be dropped.
    const bool whole = !subset && m_index == 0 && !isCollection(m_data);
    const QByteArray sfnt = whole ? m_data : subsetProgram(m_data, m_index, subset ? &m_used : nullptr);
    return m_kind == Kind::OpenTypeCff ? cffTable(sfnt) : sfnt;
}

// A face that gives no PostScript name falls back to the name it was loaded by; either way,
// characters unfit for a PDF name are removed.
std::string PdfFont::postScriptName() const
{
    const char* psName = FT_Get_Postscript_Name(m_face);
    return pdfNameText(psName ? QString::fromLatin1(psName) : m_name);
}

// Call it once the document's text is complete: glyphs encoded later would be missing from the
// subset, the widths and the ToUnicode map.
void PdfFont::finish(QPDF& pdf, bool subset)
{
    if (m_twin)
        m_twin->finish(pdf, true); // only what the text used
    // A twin's encodings come before the program is cut, while its glyph names and widths are read
    // from the face in memory, which stays whole.
    if (m_ownCodes && m_object.isInitialized())
        finishType1Codes(pdf);
    // Fonts with their own codes are always cut, even if the caller wants whole fonts, as they
    // exist only for the characters the main font could not hold.
    finishType1Program(subset || m_ownCodes);
    // One-byte fonts are complete by now, and a font that was never shown has no dictionary. What
    // follows concerns two-byte fonts only.
    if (!m_object.isInitialized() || singleByte())
        return;
    const bool subsetting = subset && m_embed;
    // The same name goes into the font, its descendant and the descriptor. The tag is put in front
    // only when the program is really a subset.
    const std::string baseFont = (subsetting ? subsetTag(m_used) : std::string()) + postScriptName();
    const QByteArray program = fontProgram(subsetting);

    m_object.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + baseFont));
    QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
    descendants.appendItem(descendant(pdf, program, baseFont));
    m_object.replaceKey("/DescendantFonts", descendants);
    m_object.replaceKey("/ToUnicode", pdf.newStream(toUnicodeCMap(m_used)));
}

QPDFObjectHandle PdfFont::descendant(QPDF& pdf, const QByteArray& program, const std::string& baseFont)
{
    QPDFObjectHandle cid = QPDFObjectHandle::newDictionary();
    cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid.replaceKey("/Subtype", QPDFObjectHandle::newName(m_kind == Kind::TrueType ? "/CIDFontType2" : "/CIDFontType0"));
    cid.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + baseFont));
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));
    cid.replaceKey("/CIDSystemInfo", info);
    cid.replaceKey("/FontDescriptor", descriptor(pdf, program, baseFont));
    // The default width, used for every glyph that /W does not list, is that of the missing glyph.
    cid.replaceKey("/DW", number(advanceOf(0) * 1000));
    // Runs of consecutive glyph ids share one entry: [first [w1 w2 ...]].
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    QPDFObjectHandle run;
    unsigned next = 0;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it) {
        // A gap in the glyph ids starts a new entry: glyphs 3, 4 and 7 give [3 [w3 w4] 7 [w7]].
        // The first test covers the very first glyph, which may be 0 and so equal `next`.
        if (!run.isInitialized() || it.key() != next) {
            widths.appendItem(QPDFObjectHandle::newInteger(it.key()));
            run = QPDFObjectHandle::newArray();
            widths.appendItem(run);
            // The handle is fetched back from the outer array, so that the widths appended below
            // reach the array stored there.
            run = widths.getArrayItem(widths.getArrayNItems() - 1);
        }
        run.appendItem(number(advanceOf(it.key()) * 1000));
        next = it.key() + 1;
    }
    cid.replaceKey("/W", widths);
    // Needed for TrueType programs only. Glyph ids were kept when subsetting, so the mapping from
    // character id to glyph is the identity.
    if (m_kind == Kind::TrueType)
        cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));
    return pdf.makeIndirectObject(cid);
}

QPDFObjectHandle PdfFont::descriptor(QPDF& pdf, const QByteArray& program, const std::string& baseFont)
{
    const double em = m_face->units_per_EM > 0 ? m_face->units_per_EM : 1000;
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_POST));
    // The post table stores the angle as a 16.16 fixed-point number: -786432 / 65536 is -12
    // degrees. Type 1 faces have no such table and take the angle from their font info below.
    double italicAngle = post ? post->italicAngle / 65536.0 : 0.0;
    // An sfnt face has no field for the stem width, so a usual value for bold or regular stands
    // in; a Type 1 face can replace it with its own.
    int stemV = (m_face->style_flags & FT_STYLE_FLAG_BOLD) ? 120 : 80;
    if (PS_FontInfoRec info; m_kind == Kind::Type1 && FT_Get_PS_Font_Info(m_face, &info) == 0)
        italicAngle = double(info.italic_angle);
    if (PS_PrivateRec priv;
        m_kind == Kind::Type1 && FT_Get_PS_Font_Private(m_face, &priv) == 0 && priv.standard_height[0] > 0)
        stemV = priv.standard_height[0]; // StdVW (FreeType keeps it as the "height")
    // Symbolic: the glyphs are addressed by id or by a code of their own; a
    // face in WinAnsiEncoding uses the standard Latin character set.
    int flags = (m_byName || (m_kind == Kind::Type1 && !m_ownCodes)) ? 32 : 4;
    // The flags are bits of the PDF descriptor: 1 is fixed pitch, 4 symbolic, 32 nonsymbolic and
    // 64 italic. Exactly one of 4 and 32 may be set, which the choice above ensures.
    if (FT_IS_FIXED_WIDTH(m_face))
        flags |= 1;
    if (italicAngle != 0 || (m_face->style_flags & FT_STYLE_FLAG_ITALIC))
        flags |= 64;

    QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    d.replaceKey("/FontName", QPDFObjectHandle::newName("/" + baseFont));
    d.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
    // Descriptor measures are in thousandths of the em: 1900 units of 2048 are written as 928.
    for (const FT_Pos v : {m_face->bbox.xMin, m_face->bbox.yMin, m_face->bbox.xMax, m_face->bbox.yMax})
        bbox.appendItem(number(v * 1000 / em));
    d.replaceKey("/FontBBox", bbox);
    d.replaceKey("/ItalicAngle", QPDFObjectHandle::newReal(italicAngle, 2));
    // Ascent and descent are the face's own figures, not the ones readMetrics adjusted for fitting
    // boxes.
    d.replaceKey("/Ascent", number(m_face->ascender * 1000 / em));
    d.replaceKey("/Descent", number(m_face->descender * 1000 / em));
    d.replaceKey("/CapHeight", number(m_metrics.capHeight * 1000));
    d.replaceKey("/StemV", QPDFObjectHandle::newInteger(stemV));
    // The program of a Type 1 face comes from the shared stream and not through `program`, which
    // object leaves empty for one-byte fonts.
    if (m_kind == Kind::Type1 && m_embed)
        d.replaceKey("/FontFile", type1FontFile(pdf));
    if (!program.isEmpty()) {
        QPDFObjectHandle file = pdf.newStream(program.toStdString());
        if (m_kind == Kind::TrueType) {
            // For a TrueType program /Length1 is the size of the uncompressed file.
            file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(program.size()));
            d.replaceKey("/FontFile2", file);
        } else {
            // cffTable returns either the bare table or, without one, the whole file. An OpenType
            // file with CFF outlines starts with "OTTO", and the subtype has to tell the reader
            // which of the two is in the stream.
            const bool wholeFile = program.startsWith("OTTO");
            file.getDict().replaceKey("/Subtype",
                                      QPDFObjectHandle::newName(wholeFile ? "/OpenType" : "/CIDFontType0C"));
            d.replaceKey("/FontFile3", file);
        }
    }
    return pdf.makeIndirectObject(d);
}
