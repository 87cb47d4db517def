/*
 * Turns what fontconfig knows about the installed fonts into PdfFontFace values that can be
 * listed, looked up by name or chosen by character. A font set from fontconfig is filtered pattern
 * by pattern into candidates. For listing and name lookup these are then reduced to one winner per
 * name, while the character search walks fontconfig's own sorted order instead. The fourteen
 * standard PDF fonts take a separate path, from a fixed table through a PostScript name to a file.
 * Nothing is cached here, so a call queries fontconfig afresh, and results hold copied strings
 * that outlive the font set.
 */
#include "pdflib/PdfFontCatalog.h"

#include <QFileInfo>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

struct FcFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

// Reads the n-th value of a string property, or an empty string if there is none. The pointer
// fontconfig hands back belongs to the pattern, so the text is copied.
QString stringOf(FcPattern* pattern, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

int intOf(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    // A failed lookup leaves value untouched, which is how the fallback survives.
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// fontconfig lists a face's family names most specific first (WWS,
// typographic, then the font's own family); the last English one is the
// family older programs group the four basic styles under.
QString legacyFamily(FcPattern* pattern)
{
    QString family;
    // The values are numbered from 0 without a count, so the first missing or empty name ends the
    // loop.
    for (int n = 0;; ++n) {
        const QString name = stringOf(pattern, FC_FAMILY, n);
        if (name.isEmpty())
            break;
        const QString lang = stringOf(pattern, FC_FAMILYLANG, n);
        // The first name is taken in any language, so a face without an English name still gets a
        // family. Later names replace it only if they are English or carry no language: "Foo
        // Light" (en), "Foo" (en), then a Japanese name gives "Foo".
        if (family.isEmpty() || lang.isEmpty() || lang.startsWith(QLatin1String("en")))
            family = name;
    }
    return family;
}

QString styleWord(bool bold, bool italic)
{
    if (bold && italic)
        return QStringLiteral("BoldItalic");
    if (bold)
        return QStringLiteral("Bold");
    return italic ? QStringLiteral("Italic") : QString();
}

struct Candidate {
    PdfFontFace face;
    int weightDistance = 0;
    int order = 0;
};

std::optional<Candidate> candidateOf(FcPattern* pattern, int order)
{
    const QString format = stringOf(pattern, FC_FONTFORMAT);
    PdfFontFace::Kind kind = PdfFontFace::Kind::TrueType;
    if (format == QLatin1String("CFF"))
        kind = PdfFontFace::Kind::OpenTypeCff;
    else if (format == QLatin1String("Type 1"))
        kind = PdfFontFace::Kind::Type1;
    else if (format != QLatin1String("TrueType"))
        return std::nullopt;
    // These defaults decide what a missing property means: a face that doesn't state it has
    // outlines is rejected, one that says nothing about being variable is kept.
    FcBool outline = FcFalse;
    FcBool variable = FcFalse;
    FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline);
    FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable);
    const int index = intOf(pattern, FC_INDEX, 0);
    // Fontconfig puts the number of a variable font's named instance in the upper 16 bits of the
    // index, so 0x10000 is an instance of face 0 and not a plain position in a collection file.
    if (!outline || variable || index > 0xFFFF)
        return std::nullopt;

    Candidate c;
    c.face.family = legacyFamily(pattern);
    c.face.file = stringOf(pattern, FC_FILE);
    if (c.face.family.isEmpty() || c.face.file.isEmpty())
        return std::nullopt;
    const int weight = intOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    const bool bold = weight >= FC_WEIGHT_BOLD;
    // Any slant other than roman counts as italic, oblique included.
    const bool italic = intOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    c.face.style = styleWord(bold, italic);
    c.face.index = index;
    c.face.kind = kind;
    // The distance is taken from the weight the style word stands for. On fontconfig's scale,
    // regular is 80 and bold 200: light (50) gets 30, semibold (180) is not bold and gets 100,
    // black (210) is bold and gets 10.
    c.weightDistance = std::abs(weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
    c.order = order;
    return c;
}

// Of two faces with one name, the one nearest the plain weight wins, then
// TrueType outlines, OpenType with PostScript outlines, Type 1, then
// fontconfig's order.
bool better(const Candidate& a, const Candidate& b)
{
    if (a.weightDistance != b.weightDistance)
        return a.weightDistance < b.weightDistance;
    // This compares enumerator values, so the declaration order of Kind sets the preference.
    if (a.face.kind != b.face.kind)
        return a.face.kind < b.face.kind;
    return a.order < b.order;
}

// The installed fonts, all or those with one value of `object` (fontconfig
// compares family names without regard to case and blanks).
FontSet listFonts(const char* object = nullptr, const QString& value = QString())
{
    // On failure the set is null, which is why the loops over it test the pointer first.
    if (!FcInit())
        return {};
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    // The UTF-8 bytes live only until the end of this statement; the pattern keeps its own copy.
    if (object)
        FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8*>(value.toUtf8().constData()));
    // The listed patterns carry just these properties. One read by candidateOf or the PostScript
    // name search but left out here would look missing in every font.
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, FC_OUTLINE,
                         FC_VARIABLE, FC_POSTSCRIPT_NAME, nullptr));
    return FontSet(FcFontList(nullptr, pattern.get(), objects.get()));
}

bool lessByName(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names that differ only in case fall back to an exact comparison, so "Arial" sorts before
    // "arial" and their order stays fixed.
    return c != 0 ? c < 0 : a < b;
}

struct StandardFont {
    const char* pdfName;
    const char* urwName;
};

constexpr std::array<StandardFont, 14> kStandardFonts{{
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},
    {"ZapfDingbats", "D050000L"},
}};

const StandardFont* findStandard(const QString& pdfName)
{
    for (const StandardFont& f : kStandardFonts)
        if (pdfName == QLatin1String(f.pdfName))
            return &f;
    return nullptr;
}

// The file of `format` ("CFF" or "Type 1") with that PostScript name.
QString urwFileFromFontconfig(const QString& urwName, const QString& format)
{
    const FontSet all = listFonts(FC_POSTSCRIPT_NAME, urwName);
    for (int i = 0; all && i < all->nfont; ++i) {
        FcPattern* p = all->fonts[i];
        // Fontconfig's match can be looser than equality, so the name is compared again exactly.
        // The format test separates OpenType and Type 1 files that share a PostScript name.
        if (stringOf(p, FC_POSTSCRIPT_NAME) == urwName && stringOf(p, FC_FONTFORMAT) == format)
            return stringOf(p, FC_FILE);
    }
    return {};
}

} // namespace

// Builds the form that resolve() takes apart again: family "Foo" with style "Bold" gives
// "Foo,Bold", and the regular face is just "Foo".
QString PdfFontFace::name() const
{
    return style.isEmpty() ? family : family + QLatin1Char(',') + style;
}

namespace {

// The listed faces of a font set, one per name.
QHash<QString, Candidate> facesByName(const FontSet& all)
{
    QHash<QString, Candidate> byName;
    for (int i = 0; all && i < all->nfont; ++i) {
        const std::optional<Candidate> c = candidateOf(all->fonts[i], i);
        if (!c)
            continue;
        const QString key = c->face.name();
        const auto it = byName.constFind(key);
        // The position i differs for each face, so two candidates never tie and the winner is well
        // defined.
        if (it == byName.cend() || better(*c, *it))
            byName.insert(key, *c);
    }
    return byName;
}

} // namespace

QList<PdfFontFace> PdfFontCatalog::faces()
{
    const QHash<QString, Candidate> byName = facesByName(listFonts());
    QList<PdfFontFace> result;
    result.reserve(byName.size());
    for (const Candidate& c : std::as_const(byName))
        result.append(c.face);
    // The hash yields its entries in no particular order. Names are unique here, so sorting by
    // them makes the result repeatable.
    std::sort(result.begin(), result.end(),
              [](const PdfFontFace& a, const PdfFontFace& b) { return lessByName(a.name(), b.name()); });
    return result;
}

QStringList PdfFontCatalog::faceNames()
{
    QStringList names;
    for (const PdfFontFace& face : faces())
        names.append(face.family);
    // A family appears once per style, as with "Foo" and "Foo,Bold", and is reduced to one entry.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), lessByName);
    return names;
}

std::optional<PdfFontFace> PdfFontCatalog::resolve(const QString& name)
{
    static const QStringList kStyles{QString(), QStringLiteral("Bold"), QStringLiteral("Italic"),
                                     QStringLiteral("BoldItalic")};
    // A comma belongs to the family name unless a style word follows it.
    const qsizetype comma = name.lastIndexOf(QLatin1Char(','));
    // Index 0 is the empty style, so the test is for more than 0: "Foo,Bold" splits into "Foo" and
    // "Bold", while "Foo," and "Foo, Inc" stay whole as family names.
    const bool styled = comma >= 0 && kStyles.indexOf(name.mid(comma + 1)) > 0;
    const QString family = styled ? name.left(comma) : name;
    const QString style = styled ? name.mid(comma + 1) : QString();
    if (family.isEmpty())
        return std::nullopt;
    std::optional<PdfFontFace> fallback;
    qsizetype fallbackRank = kStyles.size();
    for (const Candidate& candidate : facesByName(listFonts(FC_FAMILY, family))) {
        const PdfFontFace& face = candidate.face;
        // The listing can return faces that match through another of their family names or a
        // different case; only the exact family from legacyFamily counts.
        if (face.family != family)
            continue;
        if (face.style == style)
            return face;
        const qsizetype rank = kStyles.indexOf(face.style);
        // A bare family name without a regular face settles for Bold, then Italic, then
        // BoldItalic. A name with a style gets that style or nothing.
        if (!styled && rank < fallbackRank) {
            fallback = face;
            fallbackRank = rank;
        }
    }
    return fallback;
}

namespace {

// A request for faces like `family` in `style` that have `characters`,
// completed with the user's fontconfig rules.
std::unique_ptr<FcPattern, FcPatternDeleter> characterPattern(const QString& family, const QString& style,
                                                              const std::u32string& characters)
{
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        style.contains(QLatin1String("Bold")) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT,
                        style.contains(QLatin1String("Italic")) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcCharSet* wanted = FcCharSetCreate();
    for (const char32_t c : characters)
        FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this drops just the local one.
    FcCharSetDestroy(wanted);
    // Both substitutions have to run before the pattern goes to FcFontSort, the configured rules
    // first and the defaults for what is still unset after them.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

} // namespace

QHash<char32_t, PdfFontFace> PdfFontCatalog::facesForCharacters(const QString& family, const QString& style,
                                                                const std::u32string& characters)
{
    QHash<char32_t, PdfFontFace> found;
    // This path does not go through listFonts, so it initialises fontconfig itself.
    if (characters.empty() || !FcInit())
        return found;
    const auto pattern = characterPattern(family, style, characters);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming drops fonts that add no characters to those before
    // them, yet the loop below may reject an earlier font and need the later one.
    const FontSet sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        const std::optional<Candidate> candidate = candidateOf(sorted->fonts[i], i);
        // Borrowed from the pattern, so it must not be destroyed here.
        FcCharSet* has = nullptr;
        // A Type 1 face shows one byte a character: it cannot stand in.
        if (!candidate || candidate->face.kind == PdfFontFace::Kind::Type1
            || FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch)
            continue;
        // The first usable face in sorted order keeps a character, so one string can be spread
        // over several faces. A character no face has is absent from the result.
        for (const char32_t c : characters)
            if (!found.contains(c) && FcCharSetHasChar(has, c))
                found.insert(c, candidate->face);
    }
    return found;
}

bool PdfFontCatalog::isStandardFont(const QString& pdfName)
{
    return findStandard(pdfName) != nullptr;
}

// Tries fontconfig in both formats before looking at fixed paths. "Helvetica" becomes
// "NimbusSans-Regular", sought as CFF, then as Type 1, then as the .otf and .t1 files. The result
// is empty for a name outside the table or when no file is found.
QString PdfFontCatalog::standardFontFile(const QString& pdfName)
{
    const StandardFont* font = findStandard(pdfName);
    if (!font)
        return {};
    const QString urwName = QLatin1String(font->urwName);
    // The symbol fonts' Type 1 files carry their own encoding, which the
    // OpenType files replace with Unicode; the others read best as OpenType.
    QStringList formats{QStringLiteral("CFF"), QStringLiteral("Type 1")};
    QStringList paths{QStringLiteral("/usr/share/fonts/opentype/urw-base35/%1.otf"),
                      QStringLiteral("/usr/share/fonts/type1/urw-base35/%1.t1")};
    if (pdfName == QLatin1String("Symbol") || pdfName == QLatin1String("ZapfDingbats")) {
        // Both lists are turned round together, so that the two searches prefer the same format.
        std::reverse(formats.begin(), formats.end());
        std::reverse(paths.begin(), paths.end());
    }
    for (const QString& format : formats)
        if (const QString found = urwFileFromFontconfig(urwName, format); !found.isEmpty())
            return found;
    // Debian's fonts-urw-base35 paths, for a fontconfig set up without them.
    for (const QString& candidate : paths)
        if (QFileInfo::exists(candidate.arg(urwName)))
            return candidate.arg(urwName);
    return {};
}
