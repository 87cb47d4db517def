/*
 * Walks fontconfig's fonts and reduces them to one face per family name. loadConfig opens a
 * configuration, listCandidates copies the usable patterns out of it, and enumerate keeps the
 * best-ranked candidate of each name and then checks its embedding licence with FreeType. Every
 * call loads its own configuration and releases it at the end, so a repeated call sees fonts
 * installed since. A configuration that fails to load gives an empty result.
 */
#include "controls/fonts/CFontListManager_p.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <memory>
#include <tuple>

namespace FontFaces {
namespace {

// Only stored here: enumerate and fontFolders take their path as an argument and do not read this.
QString g_configFile;

// A face with the style values that rank compares; they are dropped once a face is chosen for its
// name.
struct Candidate {
    Face face;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
};

// The string fontconfig hands out belongs to the pattern, so it is copied and not freed. A missing
// value gives an empty string, which legacyFamily takes as the end of the names.
QString stringAt(FcPattern* pattern, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A property that is missing or is not a single number gives the fallback, so a face without a
// stated weight ranks as regular.
int intOf(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    if (FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch)
        return value;
    double real = 0;
    if (FcPatternGetDouble(pattern, object, 0, &real) == FcResultMatch)
        return int(real);
    return fallback;
}

bool boolOf(FcPattern* pattern, const char* object)
{
    FcBool value = FcFalse;
    return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch && value;
}

// The family name of the font's own naming table: fontconfig lists the
// typographic family first and the older one last among the English names.
QString legacyFamily(FcPattern* pattern)
{
    QString first;
    QString english;
    for (int n = 0;; ++n) {
        const QString family = stringAt(pattern, FC_FAMILY, n);
        if (family.isEmpty())
            break;
        if (first.isEmpty())
            first = family;
        const QString lang = stringAt(pattern, FC_FAMILYLANG, n);
        // Each English name replaces the one before, so the last wins: "DejaVu Sans" followed by
        // "DejaVu Sans Light" gives the latter. A name without a language counts as English; with
        // no English name at all, the first name is used.
        if (lang.isEmpty() || lang.startsWith(QLatin1String("en")))
            english = family;
    }
    return english.isEmpty() ? first : english;
}

Kind kindOf(FcPattern* pattern)
{
    const QString format = stringAt(pattern, FC_FONTFORMAT);
    if (format == QLatin1String("TrueType"))
        return Kind::TrueType;
    if (format == QLatin1String("CFF"))
        return Kind::OpenTypeCff;
    if (format == QLatin1String("Type 1"))
        return Kind::Type1;
    // Any other format is sorted by whether it has outlines. Even then it becomes Type1 and not an
    // outline kind, so enumerate leaves it out when asked for outlines only.
    return boolOf(pattern, FC_OUTLINE) ? Kind::Type1 : Kind::Bitmap;
}

// Variable fonts and their named instances (which carry their instance
// number above the face index) are left out, as the PDF layer leaves them.
bool isVariable(FcPattern* pattern, int index)
{
    // The low 16 bits are the face's place in its file, the high bits the instance: 65537 is face
    // 1, instance 1, and the shift gives 1.
    return (index >> 16) != 0 || boolOf(pattern, FC_VARIABLE);
}

// Type 1 counts as false here although its glyphs are outlines; the test picks the faces that
// outlineOnly keeps and whose licence is checked.
bool isOutline(Kind kind)
{
    return kind == Kind::TrueType || kind == Kind::OpenTypeCff;
}

// Lower is nearer to the regular face of a family.
std::tuple<int, int, int, int, QString, int> rank(const Candidate& c)
{
    return {isOutline(c.face.kind) ? 0 : 1,
            c.slant == FC_SLANT_ROMAN ? 0 : 1,
            std::abs(c.weight - FC_WEIGHT_REGULAR),
            std::abs(c.width - FC_WIDTH_NORMAL),
            c.face.file,
            c.face.index};
}

// The licence bits of the face allow the PDF layer to embed its outlines.
bool embeddable(const Face& face)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face ftFace = nullptr;
    bool ok = false;
    if (FT_New_Face(library, QFile::encodeName(face.file).constData(), face.index, &ftFace) == 0) {
        const FT_UShort fsType = FT_Get_FSType_Flags(ftFace);
        // Only these two bits refuse. Preview-and-print or editable embedding passes, and so does
        // a font that states no restriction. A file FreeType cannot open leaves ok false and is
        // refused too.
        ok = (fsType & (FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING | FT_FSTYPE_BITMAP_EMBEDDING_ONLY)) == 0;
        FT_Done_Face(ftFace);
    }
    FT_Done_FreeType(library);
    return ok;
}

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

std::unique_ptr<FcConfig, ConfigDeleter> loadConfig(const QString& file)
{
    if (file.isEmpty())
        return std::unique_ptr<FcConfig, ConfigDeleter>(FcInitLoadConfigAndFonts());
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
    const QByteArray path = QFile::encodeName(file);
    // FcTrue makes a missing file an error instead of letting it pass as an empty configuration.
    // FcConfigBuildFonts must follow the parsing, since it scans the folders the file names.
    if (!config || !FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(path.constData()), FcTrue)
        || !FcConfigBuildFonts(config.get()))
        config.reset();
    return config;
}

QList<Candidate> listCandidates(FcConfig* config, bool outlineOnly)
{
    // An empty pattern matches every font. The results carry only the properties named in the
    // object set, so anything read in the loop must be listed here or it will seem to be missing.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE,
                                            FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    QList<Candidate> candidates;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        Candidate c;
        c.face.name = legacyFamily(font);
        c.face.file = stringAt(font, FC_FILE);
        c.face.index = intOf(font, FC_INDEX, 0);
        c.face.kind = kindOf(font);
        const QString suffix = QFileInfo(c.face.file).suffix().toLower();
        c.face.openTypeFile = suffix == QLatin1String("otf") || suffix == QLatin1String("otc");
        c.weight = intOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        c.slant = intOf(font, FC_SLANT, FC_SLANT_ROMAN);
        c.width = intOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
        if (c.face.name.isEmpty() || c.face.file.isEmpty() || isVariable(font, c.face.index))
            continue;
        if (outlineOnly && !isOutline(c.face.kind))
            continue;
        candidates.append(c);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return candidates;
}

} // namespace

QList<Face> enumerate(bool outlineOnly, const QString& configFile)
{
    auto config = loadConfig(configFile);
    if (!config)
        return {};
    QHash<QString, Candidate> best;
    // QHash has no fixed order, so the names are also kept in the order they were first met.
    QStringList order;
    for (const Candidate& c : listCandidates(config.get(), outlineOnly)) {
        auto it = best.find(c.face.name);
        if (it == best.end()) {
            best.insert(c.face.name, c);
            order.append(c.face.name);
        } else if (rank(c) < rank(*it)) {
            *it = c;
        }
    }
    QList<Face> faces;
    for (const QString& name : order) {
        const Face& face = best.value(name).face;
        // The licence is checked only for the winner, which saves opening every file. A name whose
        // winner fails is dropped whole; the next-best face does not take its place. This applies
        // with outlineOnly off as well.
        if (isOutline(face.kind) && !embeddable(face))
            continue;
        faces.append(face);
    }
    return faces;
}

QStringList fontFolders(const QString& configFile)
{
    QStringList folders;
    auto config = loadConfig(configFile);
    if (!config)
        return folders;
    FcStrList* list = FcConfigGetFontDirs(config.get());
    while (FcChar8* folder = FcStrListNext(list))
        folders.append(QFile::decodeName(reinterpret_cast<const char*>(folder)));
    FcStrListDone(list);
    return folders;
}

void paintTypeIcon(QPainter& painter, const QRect& cell, bool openType, bool selected)
{
    const QColor tile = openType ? QColor(78, 154, 6) : QColor(52, 101, 164);
    // In a 20 by 12 cell at (0, 0) the 13 by 11 box starts at (3.5, 0.5). Drawing it half a pixel
    // smaller on each side keeps the one-pixel outline inside the box.
    const QRectF box(cell.x() + (cell.width() - 13) / 2.0, cell.y() + (cell.height() - 11) / 2.0, 13, 11);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(selected ? QColor(Qt::white) : tile.darker(140));
    painter.setBrush(tile);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, openType ? QStringLiteral("O") : QStringLiteral("T"));
    painter.restore();
}

QString configFile()
{
    return g_configFile;
}

void setConfigFile(const QString& path)
{
    g_configFile = path;
}

} // namespace FontFaces
