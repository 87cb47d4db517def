#include "pdflib/PdfLib.h"

#include "PdfCheck.h"
#include "pdflib/PdfFontCatalog.h"
#include "pdflib/PdfType1Program_p.h"
#include "PdfTestUtil.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "TestFonts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr int kDpi = 144;
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;

// Greek, Cyrillic and a star lie outside Windows-1252; parentheses and a
// backslash must not disturb the content stream.
constexpr const char* kWideText =
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x9F\xD1\x80\xD0\xB8 \xE2\x98\x85 (x\\y)";

// Writes one A4 page; `draw` runs on the open page.
QString writePage(const TempDir& dir, const std::function<void(PDF*)>& draw, const char* parameters = "")
{
    const QString path = dir.filePath(QStringLiteral("text.pdf"));
    PdfPtr p = newPdf();
    if (*parameters)
        PDF_set_parameter(p.get(), "autosubsetting", parameters);
    EXPECT_EQ(beginDocument(p.get(), path), 1);
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    draw(p.get());
    PDF_end_page(p.get());
    PDF_close(p.get());
    return path;
}

// Bounding box of the non-white pixels of page 1, in PDF points, y upwards:
// top() is the lowest ink, bottom() the highest.
QRectF inkBox(const QString& path)
{
    const QImage image = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(row[x]) > 240 && qGreen(row[x]) > 240 && qBlue(row[x]) > 240)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    const double scale = 72.0 / kDpi;
    return QRectF(QPointF(left * scale, kPageHeight - (bottom + 1) * scale),
                  QPointF((right + 1) * scale, kPageHeight - top * scale));
}

// "n 0 R" of the page's first annotation.
QString linkReference(const QString& path)
{
    const QJsonObject objects = PdfCheck::qpdfJson(path)[QStringLiteral("qpdf")][1].toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject()[QStringLiteral("value")].toObject();
        if (value[QStringLiteral("/Type")].toString() == QLatin1String("/Page"))
            return value[QStringLiteral("/Annots")].toArray().at(0).toString();
    }
    return {};
}

bool inside(const QRectF& ink, const QRectF& box)
{
    return box.adjusted(-1, -1, 1, 1).contains(ink);
}

void fitRedLine(PDF* p, const char* font, const char* text, const QRectF& box, const char* extra = "")
{
    PDF_setfont(p, PDF_load_font(p, font, 0, "host", "embedding true"), 24);
    PDF_setcolor(p, "fill", "rgb", 1, 0, 0, 0);
    const std::string options =
        "boxsize {" + std::to_string(box.width()) + " " + std::to_string(box.height()) + "} position {50 50} " + extra;
    PDF_fit_textline(p, text, 0, box.x(), box.y(), options.c_str());
}

struct TextCase {
    const char* font;
    const char* loadOptions;
    const char* autosubsetting;
    const char* text;
    const char* type;
    bool embedded;
    bool subset;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.font << " / " << c.loadOptions << " / autosubsetting " << c.autosubsetting;
}

class PdfTextLineTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PdfTextLineTextTest, TextComesBackAndFontIsEmbeddedAsAsked)
{
    const TextCase c = GetParam();
    TempDir dir;
    const QString path = writePage(
        dir,
        [&](PDF* p) {
            PDF_setfont(p, PDF_load_font(p, c.font, 0, "host", c.loadOptions), 20);
            // The option list exactly as the stamps compose it.
            PDF_fit_textline(p, c.text, 0, 50, 700,
                             " boxsize {495.0 37.9}  position {50 50}  underline false overline false strikeout false "
                             " fitmethod meet  textrendering 0 ");
        },
        c.autosubsetting);
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QString::fromUtf8(c.text));
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_FALSE(fonts.isEmpty());
    EXPECT_EQ(fonts[0].type, QString::fromUtf8(c.type));
    EXPECT_EQ(fonts[0].embedded, c.embedded);
    EXPECT_EQ(fonts[0].subset, c.subset);
    // The star, where the face lacks it, comes from an embedded face that has it.
    for (qsizetype i = 1; i < fonts.size(); ++i)
        EXPECT_TRUE(fonts[i].embedded && QByteArray(c.text) == kWideText) << qPrintable(fonts[i].name);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PdfTextLineTextTest,
    ::testing::Values(TextCase{"Helvetica-Bold", "embedding false", "true",
                               "Page 3 of scan (1).jpg \\ 5 \xE2\x82\xAC caf\xC3\xA9", "Type 1", false, false},
                      // Standard fonts are never embedded, whatever is asked.
                      TextCase{"Times-Roman", "embedding true", "true", "Times (a) \\b", "Type 1", false, false},
                      TextCase{"DejaVu Sans", "embedding true", "true", kWideText, "CID TrueType", true, true},
                      TextCase{"DejaVu Sans", "embedding true", "false", kWideText, "CID TrueType", true, false},
                      // Not embedded: by name in WinAnsiEncoding where the text fits it,
                      // else an embedded subset, so that every character shows anywhere.
                      TextCase{"DejaVu Sans", "embedding false", "true", "Header (1) caf\xC3\xA9 \xE2\x82\xAC",
                               "TrueType", false, false},
                      TextCase{"DejaVu Sans", "embedding false", "true", kWideText, "CID TrueType", true, true},
                      TextCase{"DejaVu Serif,Bold", "", "false", kWideText, "CID TrueType", true, true},
                      // OpenType with PostScript outlines: the same, as a Type 1 font by name.
                      TextCase{"Nimbus Sans", "embedding false", "true", "Header (1) caf\xC3\xA9 \xE2\x82\xAC",
                               "Type 1", false, false},
                      TextCase{"Nimbus Sans", "embedding false", "true", kWideText, "CID Type 0C", true, true},
                      TextCase{"Nimbus Sans", "embedding true", "true", kWideText, "CID Type 0C", true, true},
                      TextCase{"Nimbus Sans", "embedding true", "false", kWideText, "CID Type 0C", true, false}));

// A face of each kind, and how pdffonts names it when written by name.
struct UnembeddedCase {
    const char* font;
    const char* byNameType;
    const char* subsetType; // of the embedded subset for the Greek
};

void PrintTo(const UnembeddedCase& c, std::ostream* out)
{
    *out << c.font;
}

class PdfTextUnembeddedTest : public ::testing::TestWithParam<UnembeddedCase>
{
};

const QString kLatinStamp = QStringLiteral("Page 1 of report.pdf");
const QString kGreekStamp = QString::fromUtf8("\xCE\xA3\xCE\xB5\xCE\xBB\xCE\xAF\xCE\xB4\xCE\xB1 1");

// A Latin stamp at 700 and a Greek one at 600 points up the page.
QString writeStamps(const TempDir& dir, const char* font, const char* loadOptions, const char* autosubsetting = "")
{
    return writePage(
        dir,
        [&](PDF* p) {
            PDF_setfont(p, PDF_load_font(p, font, 0, "host", loadOptions), 24);
            PDF_fit_textline(p, kLatinStamp.toUtf8().constData(), 0, 50, 700, "");
            PDF_fit_textline(p, kGreekStamp.toUtf8().constData(), 0, 50, 600, "");
        },
        autosubsetting);
}

// Dark pixels on the band of the line whose baseline is at `baseline`.
int inkOnLine(const QImage& page, double baseline)
{
    const int top = int((kPageHeight - baseline - 20) * kDpi / 72);
    const int bottom = int((kPageHeight - baseline + 4) * kDpi / 72);
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    }
    return ink;
}

// What poppler and mupdf say on stderr while reading and rendering `path`
// (empty when all is well; mupdf without colour management, which it would
// mention for any file).
QString readerWarnings(const TempDir& dir, const QString& path)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    const QList<QStringList> commands{
        {"pdftotext", path, out}, {"pdftoppm", path, out}, {"mutool", "draw", "-q", "-N", "-o", out + ".png", path}};
    QString warnings;
    for (const QStringList& command : commands) {
        const auto result = PdfCheck::run(command.first(), command.mid(1));
        if (!result.ok() || !result.err.isEmpty())
            warnings += command.first() + ": " + QString::fromUtf8(result.err);
    }
    return warnings;
}

QStringList textLines(const QString& path)
{
    return PdfCheck::text(path).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Fault guarded: a face not to be embedded was written as an Identity-H
// font, which shows the right glyphs only where the same font file is
// installed (and an OpenType face with PostScript outlines still was, with
// a warning from every reader). Here the reader's fontconfig knows no face
// but the standard fonts' substitutes: the Latin stamp, written by name in
// WinAnsiEncoding, is shown in a substitute; the Greek one comes with its
// glyphs. Both are read back and both show, without a warning. Without any
// font at all both still read back and the Greek still shows; the Latin
// one, which the user chose not to embed, needs a font to be drawn with.
TEST_P(PdfTextUnembeddedTest, UnembeddedStampsReadAndShowWhereNoFontIsInstalled)
{
    const UnembeddedCase c = GetParam();
    TempDir dir;
    const QString path = writeStamps(dir, c.font, "embedding false");
    const QString substitutes = QFileInfo(PdfFontCatalog::standardFontFile(QStringLiteral("Helvetica"))).path();
    {
        const ScopedEnv fonts("FONTCONFIG_FILE",
                              QFile::encodeName(writeFontConfig(dir, "substitutes.conf", {substitutes})));
        EXPECT_EQ(textLines(path), (QStringList{kLatinStamp, kGreekStamp}));
        const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(inkOnLine(page, 700), 50);
        EXPECT_GT(inkOnLine(page, 600), 50);
        EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");
    }
    {
        const ScopedEnv fonts("FONTCONFIG_FILE", QFile::encodeName(writeFontConfig(dir, "empty.conf", {})));
        EXPECT_EQ(textLines(path), (QStringList{kLatinStamp, kGreekStamp}));
        const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(inkOnLine(page, 600), 50);
    }
    EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");

    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 2);
    EXPECT_EQ(fonts[0].type, QString::fromUtf8(c.byNameType));
    EXPECT_EQ(fonts[0].encoding, QStringLiteral("WinAnsi"));
    EXPECT_FALSE(fonts[0].embedded);
    EXPECT_EQ(fonts[1].type, QString::fromUtf8(c.subsetType));
    EXPECT_EQ(fonts[1].encoding, QStringLiteral("Identity-H"));
    EXPECT_TRUE(fonts[1].embedded && fonts[1].subset);
}

// Embedded, whole or as a subset, the stamps read back and show even where
// the reader has no font at all, without a warning.
TEST_P(PdfTextUnembeddedTest, EmbeddedStampsShowWithoutAnyFont)
{
    const UnembeddedCase c = GetParam();
    for (const char* subsetting : {"true", "false"}) {
        SCOPED_TRACE(subsetting);
        TempDir dir;
        const QString path = writeStamps(dir, c.font, "embedding true", subsetting);
        const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
        ASSERT_EQ(fonts.size(), 1);
        EXPECT_EQ(fonts[0].type, QString::fromUtf8(c.subsetType));
        EXPECT_TRUE(fonts[0].embedded);
        EXPECT_EQ(fonts[0].subset, std::string(subsetting) == "true");
        const ScopedEnv noFonts("FONTCONFIG_FILE", QFile::encodeName(writeFontConfig(dir, "empty.conf", {})));
        EXPECT_EQ(textLines(path), (QStringList{kLatinStamp, kGreekStamp}));
        const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(inkOnLine(page, 700), 50);
        EXPECT_GT(inkOnLine(page, 600), 50);
        EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");
    }
}

// A Type 1 face in each way its program is stored (the family has no other
// kind), written with each embedding choice. Not embedded, it is written by
// name in WinAnsiEncoding; embedded, its program goes in, cut down to the
// glyphs shown where a subset is asked for. Either way the Greek, which
// WinAnsiEncoding lacks, comes from the embedded program under codes of its
// own (a subset of it where the Latin stamp is written by name). Where the
// reader has no font at all, every embedded stamp reads back and shows;
// nobody warns.
struct Type1Case {
    ScopedType1Face::Format format;
    const char* loadOptions;
    const char* autosubsetting;
    bool embedded; // the Latin stamp's font
    bool subset; // the Latin stamp's font, when embedded
    bool greekSubset;
};

void PrintTo(const Type1Case& c, std::ostream* out)
{
    *out << int(c.format) << " / " << c.loadOptions << " / autosubsetting " << c.autosubsetting;
}

class PdfTextType1Test : public ::testing::TestWithParam<Type1Case>
{
};

// The size of the embedded Type 1 program (its three parts) of the font
// named `name` in `path`, as qpdf reads it.
qint64 type1ProgramSize(const QString& path, const QString& name)
{
    const QJsonObject objects = PdfCheck::qpdfJson(path)[QStringLiteral("qpdf")][1].toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject value = it.value().toObject()[QStringLiteral("value")].toObject();
        if (value[QStringLiteral("/Type")].toString() != QLatin1String("/FontDescriptor")
            || value[QStringLiteral("/FontName")].toString() != QLatin1Char('/') + name)
            continue;
        const QString file = value[QStringLiteral("/FontFile")].toString().section(QLatin1Char(' '), 0, 0);
        const QJsonObject dict = objects[QStringLiteral("obj:") + file + QStringLiteral(" 0 R")]
                                     .toObject()[QStringLiteral("stream")]
                                     .toObject()[QStringLiteral("dict")]
                                     .toObject();
        return dict[QStringLiteral("/Length1")].toInteger() + dict[QStringLiteral("/Length2")].toInteger()
               + dict[QStringLiteral("/Length3")].toInteger();
    }
    return -1;
}

TEST_P(PdfTextType1Test, Type1FaceIsEmbeddedAsAskedOrWrittenByName)
{
    const Type1Case c = GetParam();
    const ScopedType1Face face(c.format);
    if (!face.ok())
        GTEST_SKIP() << face.reason().toStdString();
    TempDir dir;
    const QString path = writeStamps(dir, face.family().toUtf8().constData(), c.loadOptions, c.autosubsetting);
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);

    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 2);
    for (const PdfCheck::FontEntry& font : fonts) {
        EXPECT_EQ(font.name.section(QLatin1Char('+'), -1), face.postScriptName());
        EXPECT_EQ(font.type, QStringLiteral("Type 1"));
    }
    EXPECT_EQ(fonts[0].encoding, QStringLiteral("WinAnsi"));
    EXPECT_EQ(fonts[0].embedded, c.embedded);
    EXPECT_EQ(fonts[0].subset, c.subset);
    EXPECT_EQ(fonts[1].encoding, QStringLiteral("Custom"));
    EXPECT_TRUE(fonts[1].embedded && fonts[1].unicode);
    EXPECT_EQ(fonts[1].subset, c.greekSubset);
    // A subset of a few glyphs is a small part of the whole program.
    const qint64 whole = PdfType1Program::fromFile(readFileBytes(face.file()))->bytes().size();
    const qint64 greek = type1ProgramSize(path, fonts[1].name);
    EXPECT_GT(greek, 0);
    EXPECT_EQ(greek < whole / 2, c.greekSubset) << greek << " of " << whole;
    if (c.embedded) {
        EXPECT_EQ(fonts[0].name, fonts[1].name) << "one program serves both";
    }
    EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");

    const ScopedEnv noFonts("FONTCONFIG_FILE", QFile::encodeName(writeFontConfig(dir, "empty.conf", {})));
    EXPECT_EQ(textLines(path), (QStringList{kLatinStamp, kGreekStamp}));
    const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(inkOnLine(page, 600), 50);
    // The Latin stamp the user chose not to embed needs some font to be
    // drawn with (and poppler says it found none).
    if (c.embedded) {
        EXPECT_GT(inkOnLine(page, 700), 50);
        EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PdfTextType1Test,
    ::testing::Values(Type1Case{ScopedType1Face::Format::Binary, "embedding false", "true", false, false, true},
                      Type1Case{ScopedType1Face::Format::Binary, "embedding true", "true", true, true, true},
                      Type1Case{ScopedType1Face::Format::Binary, "embedding true", "false", true, false, false},
                      Type1Case{ScopedType1Face::Format::Hex, "embedding true", "true", true, true, true},
                      Type1Case{ScopedType1Face::Format::Segments, "embedding false", "false", false, false, true},
                      Type1Case{ScopedType1Face::Format::Segments, "embedding true", "true", true, true, true}));

// More glyphs beyond WinAnsiEncoding than one byte can number (Latin
// Extended-A, Greek and Cyrillic: 268 the face has), from a program
// embedded with the Latin text or only for them: the glyphs past the 255th
// go on in a second font of the same program, within the line; every
// character reads back, those of the second font show on a line of their
// own too, and the document stays sound for every reader.
TEST(PdfTextTest, Type1TextBeyondWhatOneByteNumbersReadsBackAndShows)
{
    const ScopedType1Face face(ScopedType1Face::Format::Binary);
    if (!face.ok())
        GTEST_SKIP() << face.reason().toStdString();
    QString text;
    for (const auto& [first, end] : {std::pair{0x100, 0x180}, std::pair{0x3A3, 0x3CF}, std::pair{0x400, 0x460}})
        for (int c = first; c < end; ++c)
            text += QChar(c);
    for (const char* loadOptions : {"embedding true", "embedding false"}) {
        SCOPED_TRACE(loadOptions);
        TempDir dir;
        const QString path = writePage(dir, [&](PDF* p) {
            PDF_setfont(p, PDF_load_font(p, face.family().toUtf8().constData(), 0, "host", loadOptions), 3);
            PDF_fit_textline(p, text.toUtf8().constData(), 0, 20, 700, "");
            PDF_setfont(p, PDF_load_font(p, face.family().toUtf8().constData(), 0, "host", loadOptions), 24);
            PDF_fit_textline(p, text.right(8).toUtf8().constData(), 0, 20, 600, "");
        });
        QString report;
        ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
        const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
        ASSERT_EQ(fonts.size(), 2);
        for (const PdfCheck::FontEntry& font : fonts) {
            EXPECT_EQ(font.encoding, QStringLiteral("Custom"));
            EXPECT_TRUE(font.embedded && font.subset && font.unicode);
            EXPECT_EQ(font.name, fonts[0].name) << "one program serves both";
        }
        EXPECT_EQ(textLines(path), (QStringList{text, text.right(8)}));
        EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");
        const ScopedEnv noFonts("FONTCONFIG_FILE", QFile::encodeName(writeFontConfig(dir, "empty.conf", {})));
        const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(inkOnLine(page, 600), 500);
    }
}

// Fault guarded: a subset kept an accented glyph built from two others
// (seac) without those two, and readers drew nothing for it. Only "Á" is
// shown here, whose "A" and acute come along in the subset.
TEST(PdfTextTest, Type1SubsetKeepsTheGlyphsAnAccentedGlyphIsBuiltFrom)
{
    const ScopedType1Face face(ScopedType1Face::Format::Binary, ScopedType1Face::Variant::AccentBuiltFromTwo);
    if (!face.ok())
        GTEST_SKIP() << face.reason().toStdString();
    TempDir dir;
    const QString path = writePage(
        dir,
        [&](PDF* p) {
            PDF_setfont(p, PDF_load_font(p, face.family().toUtf8().constData(), 0, "host", "embedding true"), 48);
            PDF_fit_textline(p, "\xC3\x81\xC3\x81", 0, 50, 600, "");
        },
        "true");
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_TRUE(fonts[0].embedded && fonts[0].subset);
    EXPECT_EQ(readerWarnings(dir, path).toStdString(), "");
    const ScopedEnv noFonts("FONTCONFIG_FILE", QFile::encodeName(writeFontConfig(dir, "empty.conf", {})));
    const QImage page = PdfCheck::renderPage(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(inkOnLine(page, 600), 200);
    const QImage mupdf = PdfCheck::renderPageWithMupdf(path, 1, kDpi).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(inkOnLine(mupdf, 600), 200);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PdfTextUnembeddedTest,
                         ::testing::Values(UnembeddedCase{"DejaVu Sans", "TrueType", "CID TrueType"},
                                           UnembeddedCase{"DejaVu Serif,Bold", "TrueType", "CID TrueType"},
                                           UnembeddedCase{"Nimbus Sans", "Type 1", "CID Type 0C"},
                                           UnembeddedCase{"C059,Italic", "Type 1", "CID Type 0C"}));

struct BoxCase {
    const char* font;
    const char* text;
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.font << " \"" << c.text << '"';
}

class PdfTextLineMeetTest : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(PdfTextLineMeetTest, InkStaysInsideTheBoxAndFillsItOneWay)
{
    const BoxCase c = GetParam();
    TempDir dir;
    const QRectF box(100, 400, 300, 40);
    const QString path = writePage(dir, [&](PDF* p) { fitRedLine(p, c.font, c.text, box, "fitmethod meet"); });
    const QRectF ink = inkBox(path);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(inside(ink, box)) << "ink " << ink.x() << ' ' << ink.y() << ' ' << ink.width() << ' ' << ink.height();
    EXPECT_GT(std::max(ink.width() / box.width(), ink.height() / box.height()), 0.55);
    // Centred: the ink's middle is near the box's middle horizontally.
    EXPECT_NEAR(ink.center().x(), box.center().x(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PdfTextLineMeetTest,
    ::testing::Values(BoxCase{"Helvetica-Bold", "Hi"},
                      BoxCase{"Helvetica-Bold", "A much longer header line that has to shrink: jpgQ|"},
                      BoxCase{"Helvetica-Bold", "\xC3\x85gy|"}, BoxCase{"DejaVu Sans", "Hi"},
                      BoxCase{"DejaVu Sans", "A much longer header line that has to shrink: jpgQ|"},
                      BoxCase{"DejaVu Sans", "\xC3\x85gy| \xD0\x99"}, BoxCase{"Courier", "Page 12 of 300"}));

TEST(PdfTextTest, ClipCutsALongLineAtTheBox)
{
    TempDir dir;
    const QRectF box(100, 400, 150, 20);
    const QString path = writePage(dir, [&](PDF* p) {
        fitRedLine(p, "Helvetica-Bold", "A line far too long for its small box at this size", box, "fitmethod clip");
    });
    const QRectF ink = inkBox(path);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(inside(ink, box));
    EXPECT_GT(ink.width(), box.width() - 3) << "the text runs to the box's edges";
}

TEST(PdfTextTest, RotationTurnsTheLine)
{
    TempDir dir;
    const QString path = writePage(dir, [](PDF* p) {
        PDF_save(p);
        PDF_translate(p, 300, 300);
        PDF_rotate(p, 90);
        fitRedLine(p, "Helvetica-Bold", "Turned watermark", QRectF(0, 0, 300, 40), "fitmethod meet");
        PDF_restore(p);
    });
    const QRectF ink = inkBox(path);
    // Turned a quarter counter-clockwise about (300, 300): the box now spans
    // x 260..300 and y 300..600.
    EXPECT_TRUE(inside(ink, QRectF(260, 300, 40, 300)));
    EXPECT_GT(ink.height(), 4 * ink.width());
}

// A watermark as the stamps draw it: turned about its origin, with a link
// over its box in the turned coordinates.
TEST(PdfTextTest, TurnedWatermarkAndItsLinkCoverTheSamePlace)
{
    TempDir dir;
    const double aw = 182.47;
    const double boxHeight = 213.31 / 3;
    const QString path = writePage(dir, [&](PDF* p) {
        const int font = PDF_load_font(p, "Helvetica-Bold", 0, "host", "embedding false");
        PDF_set_parameter(p, "usercoordinates", "true");
        PDF_save(p);
        PDF_translate(p, 250, 400);
        PDF_rotate(p, 45);
        PDF_setfont(p, font, 58);
        PDF_setcolor(p, "fill", "rgb", 1, 0, 0, 0);
        const std::string options = "boxsize {" + std::to_string(aw) + " " + std::to_string(boxHeight)
                                    + "}  position {50 50}  fitmethod meet  textrendering 0 ";
        PDF_fit_textline(p, "CONFIDENTIAL", 0, 0, 0, options.c_str());
        PDF_set_border_color(p, 1, 0, 0);
        PDF_set_border_style(p, "dashed", 0);
        PDF_set_border_dash(p, 1, 1);
        PDF_add_weblink(p, 0, 0, aw, boxHeight, "https://example.org/");
        PDF_restore(p);
    });
    const QRectF ink = inkBox(path);
    ASSERT_FALSE(ink.isEmpty());
    const QJsonArray rect = PdfCheck::qpdfJson(path)[QStringLiteral("qpdf")][1]
                                .toObject()[QStringLiteral("obj:") + linkReference(path)]
                                .toObject()[QStringLiteral("value")][QStringLiteral("/Rect")]
                                .toArray();
    ASSERT_EQ(rect.size(), 4);
    const QRectF link(QPointF(rect[0].toDouble(), rect[1].toDouble()), QPointF(rect[2].toDouble(), rect[3].toDouble()));
    EXPECT_TRUE(inside(ink, link));
    // The turned box's corners: (250, 400) and, at 45 degrees, aw and the
    // box height apart.
    EXPECT_NEAR(link.left(), 250 - boxHeight * std::sqrt(0.5), 0.05);
    EXPECT_NEAR(link.right(), 250 + aw * std::sqrt(0.5), 0.05);
    EXPECT_NEAR(link.top(), 400, 0.05);
    EXPECT_NEAR(link.bottom(), 400 + (aw + boxHeight) * std::sqrt(0.5), 0.05);
}

struct EffectCase {
    const char* option;
    std::function<bool(const QRectF& plain, const QRectF& decorated)> check;
    const char* expectation;
};

void PrintTo(const EffectCase& c, std::ostream* out)
{
    *out << c.option;
}

class PdfTextLineEffectTest : public ::testing::TestWithParam<EffectCase>
{
};

TEST_P(PdfTextLineEffectTest, LineIsDrawnWhereItBelongs)
{
    const EffectCase c = GetParam();
    TempDir plainDir;
    TempDir decoratedDir;
    const QRectF box(100, 400, 300, 60);
    const char* text = "HHHH";
    const QRectF plain =
        inkBox(writePage(plainDir, [&](PDF* p) { fitRedLine(p, "DejaVu Sans", text, box, "fitmethod meet"); }));
    const std::string options = std::string("fitmethod meet ") + c.option;
    const QString path =
        writePage(decoratedDir, [&](PDF* p) { fitRedLine(p, "DejaVu Sans", text, box, options.c_str()); });
    const QRectF decorated = inkBox(path);
    EXPECT_TRUE(c.check(plain, decorated)) << c.expectation << ": plain " << plain.top() << ".." << plain.bottom()
                                           << ", decorated " << decorated.top() << ".." << decorated.bottom();
    EXPECT_TRUE(inside(decorated, box));
}

INSTANTIATE_TEST_SUITE_P(
    Effects, PdfTextLineEffectTest,
    ::testing::Values(EffectCase{"underline true",
                                 [](const QRectF& a, const QRectF& b) { return b.top() < a.top() - 2; },
                                 "ink reaches below the baseline"},
                      EffectCase{"overline true",
                                 [](const QRectF& a, const QRectF& b) { return b.bottom() > a.bottom() + 2; },
                                 "ink reaches above the capitals"},
                      EffectCase{"strikeout true",
                                 [](const QRectF& a, const QRectF& b) {
                                     return std::abs(a.top() - b.top()) < 1 && std::abs(a.bottom() - b.bottom()) < 1;
                                 },
                                 "the line stays within the capitals"}));

TEST(PdfTextTest, StrikeoutCrossesTheWholeLine)
{
    TempDir dir;
    const QString path = writePage(dir, [](PDF* p) {
        fitRedLine(p, "Helvetica", "H H", QRectF(100, 400, 300, 60), "fitmethod meet strikeout true");
    });
    // Without the line the gap between the two letters is blank at mid-height.
    const QImage image = PdfCheck::renderPage(path, 1, 72).convertToFormat(QImage::Format_RGB32);
    const QRectF ink = inkBox(path);
    int y = -1;
    for (int row = int(kPageHeight - ink.bottom()); row < int(kPageHeight - ink.top()); ++row) {
        if (qGreen(image.pixel(int(ink.center().x()), row)) < 128)
            y = row;
    }
    EXPECT_GE(y, 0) << "the gap between the letters is crossed";
}

TEST(PdfTextTest, InvisibleTextShowsNothingButCanBeCopied)
{
    TempDir dir;
    const QString path = writePage(dir, [](PDF* p) {
        fitRedLine(p, "Helvetica", "Hidden words", QRectF(100, 400, 300, 40),
                   "fitmethod meet textrendering 3 underline true");
    });
    EXPECT_TRUE(inkBox(path).isEmpty());
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QStringLiteral("Hidden words"));
}

TEST(PdfTextTest, FillColourIsTheColourSet)
{
    TempDir dir;
    const QString path = writePage(dir, [](PDF* p) {
        PDF_setfont(p, PDF_load_font(p, "Helvetica-Bold", 0, "host", ""), 60);
        PDF_setcolor(p, "fill", "rgb", 0, 0, 1, 0);
        PDF_fit_textline(p, "IIII", 0, 100, 400, "");
    });
    const QImage image = PdfCheck::renderPage(path, 1, 72);
    const QRectF ink = inkBox(path);
    // The middle of the first stem, about 8 points wide at this size.
    const QRgb centre = image.pixel(int(ink.x() + 4), int(kPageHeight - ink.center().y()));
    EXPECT_LT(qRed(centre), 40);
    EXPECT_GT(qBlue(centre), 200);
}

TEST(PdfTextTest, TextWithoutAFontIsAClearError)
{
    TempDir dir;
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), dir.filePath(QStringLiteral("none.pdf"))), 1);
    PDF_load_font(p.get(), "Helvetica", 0, "host", "");
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    try {
        PDF_fit_textline(p.get(), "text", 0, 10, 10, "");
        FAIL() << "no error";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrScope);
        EXPECT_EQ(error.apiName(), "PDF_fit_textline");
        EXPECT_NE(error.message().find("PDF_setfont"), std::string::npos) << error.message();
    }
}

TEST(PdfTextTest, FontIsResetOnEachPageAndRestoredWithTheState)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("state.pdf"));
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), path), 1);
    const int helvetica = PDF_load_font(p.get(), "Helvetica", 0, "host", "");
    const int courier = PDF_load_font(p.get(), "Courier", 0, "host", "");
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    PDF_setfont(p.get(), helvetica, 12);
    PDF_save(p.get());
    PDF_setfont(p.get(), courier, 12);
    PDF_restore(p.get());
    PDF_fit_textline(p.get(), "first page", 0, 10, 10, "");
    PDF_end_page(p.get());
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    EXPECT_THROW(PDF_fit_textline(p.get(), "second page", 0, 10, 10, ""), PdfLibError);
    p.reset();

    // The same without the failing call, to see which font was used.
    PdfPtr q = newPdf();
    ASSERT_EQ(beginDocument(q.get(), path), 1);
    PDF_begin_page(q.get(), kPageWidth, kPageHeight);
    PDF_setfont(q.get(), PDF_load_font(q.get(), "Helvetica", 0, "host", ""), 12);
    PDF_save(q.get());
    PDF_setfont(q.get(), PDF_load_font(q.get(), "Courier", 0, "host", ""), 12);
    PDF_restore(q.get());
    PDF_fit_textline(q.get(), "first page", 0, 10, 10, "");
    PDF_end_page(q.get());
    PDF_close(q.get());
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1) << "a font no page used is not written";
    EXPECT_EQ(fonts[0].name, QStringLiteral("Helvetica"));
}

TEST(PdfTextTest, MissingFontThrowsOrGivesMinusOneUnderFontwarningFalse)
{
    TempDir dir;
    PdfPtr p = newPdf();
    const QString path = dir.filePath(QStringLiteral("missing.pdf"));
    ASSERT_EQ(beginDocument(p.get(), path), 1);
    PDF_set_parameter(p.get(), "fontwarning", "false");
    EXPECT_EQ(PDF_load_font(p.get(), "No Such Face", 0, "host", ""), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrFont);
    EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("No Such Face"), std::string::npos);
    // The object stays usable: the default stamp font loads and is drawn.
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    PDF_setfont(p.get(), PDF_load_font(p.get(), "Helvetica-Bold", 0, "host", ""), 12);
    PDF_fit_textline(p.get(), "fallback", 0, 10, 10, "");
    PDF_end_page(p.get());
    PDF_close(p.get());
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QStringLiteral("fallback"));

    PdfPtr strict = newPdf();
    ASSERT_EQ(beginDocument(strict.get(), dir.filePath(QStringLiteral("strict.pdf"))), 1);
    try {
        PDF_load_font(strict.get(), "No Such Face", 0, "host", "");
        FAIL() << "no error";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrFont);
    }
}

// A Type 1 face whose licence forbids embedding is refused where it is to
// be embedded, as other faces are, and is written by name where it is not.
TEST(PdfTextTest, Type1FaceWhoseLicenceForbidsEmbeddingIsOnlyWrittenByName)
{
    const ScopedType1Face face(ScopedType1Face::Format::Binary, ScopedType1Face::Variant::Restricted);
    if (!face.ok())
        GTEST_SKIP() << face.reason().toStdString();
    const QByteArray name = face.family().toUtf8();
    TempDir dir;
    PdfPtr p = newPdf();
    const QString path = dir.filePath(QStringLiteral("licence.pdf"));
    ASSERT_EQ(beginDocument(p.get(), path), 1);
    PDF_set_parameter(p.get(), "fontwarning", "false");
    EXPECT_EQ(PDF_load_font(p.get(), name.constData(), 0, "host", "embedding true"), -1);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrFont);
    EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("licence"), std::string::npos) << PDF_get_errmsg(p.get());
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    const int font = PDF_load_font(p.get(), name.constData(), 0, "host", "embedding false");
    ASSERT_GE(font, 0) << PDF_get_errmsg(p.get());
    PDF_setfont(p.get(), font, 12);
    PDF_fit_textline(p.get(), kLatinStamp.toUtf8().constData(), 0, 10, 10, "");
    PDF_end_page(p.get());
    PDF_close(p.get());
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_FALSE(fonts[0].embedded);
    EXPECT_EQ(PdfCheck::text(path).trimmed(), kLatinStamp);
}

TEST(PdfTextTest, PreloadedEmbeddingHoldsForTheLaterLoad)
{
    TempDir dir;
    const QString path = writePage(dir, [](PDF* p) {
        const int first = PDF_load_font(p, "DejaVu Sans", 0, "host", "embedding true");
        PDF_load_font(p, "DejaVu Serif", 0, "host", "embedding true"); // loaded, never used
        const int again = PDF_load_font(p, "DejaVu Sans", 0, "host", "embedding false");
        EXPECT_EQ(first, again);
        PDF_setfont(p, again, 12);
        PDF_fit_textline(p, "embedded", 0, 10, 10, "");
    });
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_TRUE(fonts[0].embedded);
    EXPECT_TRUE(fonts[0].subset);
}

TEST(PdfTextTest, BadColourOrSizeIsRefused)
{
    TempDir dir;
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), dir.filePath(QStringLiteral("bad.pdf"))), 1);
    const int font = PDF_load_font(p.get(), "Helvetica", 0, "host", "");
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    EXPECT_THROW(PDF_setcolor(p.get(), "fill", "lab", 0.5, 0, 0, 0), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrValue);

    PdfPtr q = newPdf();
    ASSERT_EQ(beginDocument(q.get(), dir.filePath(QStringLiteral("bad2.pdf"))), 1);
    const int other = PDF_load_font(q.get(), "Helvetica", 0, "host", "");
    PDF_begin_page(q.get(), kPageWidth, kPageHeight);
    EXPECT_THROW(PDF_setfont(q.get(), other, 0), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(q.get()), PdfErrValue);
    (void)font;
}

struct SetupCase {
    const char* compatibility;
    const char* password;
    const char* documentOptions;
};

void PrintTo(const SetupCase& c, std::ostream* out)
{
    *out << "compatibility " << c.compatibility << (*c.password ? " encrypted" : "") << ' ' << c.documentOptions;
}

class PdfTextSetupTest : public ::testing::TestWithParam<SetupCase>
{
};

// Embedded and subset fonts of both outline kinds in documents of every
// compatibility level, encrypted and linearised.
TEST_P(PdfTextSetupTest, FontsSurviveEncryptionLinearisationAndOldLevels)
{
    const SetupCase c = GetParam();
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.pdf"));
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", c.compatibility);
    if (*c.password)
        PDF_set_parameter(p.get(), "userpassword", c.password);
    ASSERT_EQ(beginDocument(p.get(), path, c.documentOptions), 1);
    const int dejavu = PDF_load_font(p.get(), "DejaVu Sans", 0, "host", "embedding true");
    const int nimbus = PDF_load_font(p.get(), "Nimbus Sans,Bold", 0, "host", "embedding true");
    for (int page = 0; page < 2; ++page) {
        PDF_begin_page(p.get(), kPageWidth, kPageHeight);
        PDF_setfont(p.get(), dejavu, 14);
        PDF_fit_textline(p.get(), kWideText, 0, 50, 700, "");
        PDF_setfont(p.get(), nimbus, 14);
        PDF_fit_textline(p.get(), "Nimbus (bold) \\ line", 0, 50, 600, "");
        PDF_end_page(p.get());
    }
    PDF_close(p.get());

    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(path, &report, QString::fromUtf8(c.password))) << qPrintable(report);
    EXPECT_EQ(PdfCheck::info(path, QString::fromUtf8(c.password)).value(QStringLiteral("PDF version")),
              QString::fromUtf8(c.compatibility));
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QStringLiteral("2")};
    if (*c.password)
        args << QStringLiteral("-upw") << QString::fromUtf8(c.password);
    const PdfCheck::ToolResult text = PdfCheck::run(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QString::fromUtf8(kWideText))) << text.out.constData();
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("Nimbus (bold) \\ line"))) << text.out.constData();
}

INSTANTIATE_TEST_SUITE_P(Documents, PdfTextSetupTest,
                         ::testing::Values(SetupCase{"1.3", "secret", ""}, SetupCase{"1.4", "", ""},
                                           SetupCase{"1.5", "secret", ""},
                                           SetupCase{"1.6", "secret", "linearize=true"}));

// Characters a font lacks. A standard font keeps its documented "?" for
// what WinAnsiEncoding cannot hold, unless it stands in for a face that is
// not there ("standinfaces"): then the line is drawn in an installed face
// that has its characters. A face that lacks characters takes them from one
// that has them, never showing its missing-glyph box.
struct StandInCase {
    const char* name;
    const char* font;
    const char* loadOptions;
    const char* autosubsetting;
    const char* text;
    const char* shown; // what pdftotext reads
    bool allEmbedded; // else: one standard font, by name
};

class PdfTextStandInTest : public ::testing::TestWithParam<StandInCase>
{
};

TEST_P(PdfTextStandInTest, CharactersComeFromAFaceThatHasThem)
{
    const StandInCase c = GetParam();
    TempDir dir;
    const QString path = writePage(
        dir,
        [&](PDF* p) {
            PDF_setfont(p, PDF_load_font(p, c.font, 0, "host", c.loadOptions), 20);
            PDF_fit_textline(p, c.text, 0, 50, 700, " boxsize {495.0 37.9} position {50 50} fitmethod meet ");
        },
        c.autosubsetting);
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QString::fromUtf8(c.shown));
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_FALSE(fonts.isEmpty());
    for (const PdfCheck::FontEntry& font : fonts) {
        EXPECT_EQ(font.embedded, c.allEmbedded) << qPrintable(font.name);
        if (font.embedded) {
            EXPECT_EQ(font.subset, QLatin1String(c.autosubsetting) != QLatin1String("false")) << qPrintable(font.name);
        }
    }
    if (!c.allEmbedded) {
        EXPECT_EQ(fonts.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PdfTextStandInTest,
    ::testing::Values(
        StandInCase{"StandardFontShowsQuestionMarks", "Helvetica-Bold", "", "true", "\xCE\x91\xCE\xB2 x", "?? x",
                    false},
        StandInCase{"StandingInForAMissingFaceLatinStaysStandard", "Helvetica-Bold", "standinfaces true", "true",
                    "Page 3 caf\xC3\xA9 \xE2\x82\xAC", "Page 3 caf\xC3\xA9 \xE2\x82\xAC", false},
        StandInCase{"StandingInForAMissingFace", "Helvetica-Bold", "standinfaces true", "true", kWideText, kWideText,
                    true},
        StandInCase{"StandingInForAMissingFaceWhole", "Times-Roman", "embedding true standinfaces true", "false",
                    kWideText, kWideText, true},
        StandInCase{"FaceWithoutTheCharacters", "D050000L", "embedding true", "true", kWideText, kWideText, true},
        StandInCase{"FaceWithoutTheCharactersWhole", "D050000L", "embedding true", "false", kWideText, kWideText, true},
        StandInCase{"FaceWithoutTheCharactersNotEmbedded", "D050000L", "embedding false", "true", kWideText, kWideText,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The font file source (PDF_set_font_file_source): every font file a
// document reads is asked of it first, the face loaded and the stand-in
// faces too, and its answer decides what is read.
namespace {

enum class FontAnswer { CopyElsewhere, Refused, Cancelled };

struct FontSourceCase {
    const char* name;
    FontAnswer answer;
    int error; // of PDF_load_font, under "fontwarning" false; 0: it loads
};

void PrintTo(const FontSourceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PdfFontFileSourceTest : public ::testing::TestWithParam<FontSourceCase>
{
};

} // namespace

// Fault guarded: the layer opened font files itself, by their path, on the
// calling thread: a font on a disk that stopped answering held the job for
// good. A refusal is no missing font: "fontwarning" false does not turn it
// into -1 (a stamp would fall back to another face without a word).
TEST_P(PdfFontFileSourceTest, TheSourceDecidesWhatIsRead)
{
    const FontSourceCase& c = GetParam();
    TempDir dir;
    const std::optional<PdfFontFace> face = PdfFontCatalog::resolve(QStringLiteral("DejaVu Sans"));
    if (!face)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString copy = dir.filePath(QStringLiteral("copy of the face.ttf"));
    ASSERT_TRUE(QFile::copy(face->file, copy));
    QStringList asked;
    PdfPtr p = newPdf();
    PDF_set_font_file_source(p.get(), [&](const std::string& file) {
        asked.append(QFile::decodeName(QByteArray::fromStdString(file)));
        PdfFontFileAnswer answer;
        switch (c.answer) {
        case FontAnswer::CopyElsewhere: answer.file = QFile::encodeName(copy).toStdString(); break;
        case FontAnswer::Refused:
            answer.kind = PdfFontFileAnswer::Kind::Refused;
            answer.message = "The disk does not answer";
            break;
        case FontAnswer::Cancelled: answer.kind = PdfFontFileAnswer::Kind::Cancelled; break;
        }
        return answer;
    });
    const QString path = dir.filePath(QStringLiteral("source.pdf"));
    ASSERT_EQ(beginDocument(p.get(), path), 1);
    PDF_set_parameter(p.get(), "fontwarning", "false");
    int font = -1;
    try {
        font = PDF_load_font(p.get(), "DejaVu Sans", 0, "host", "embedding true");
        EXPECT_EQ(c.error, 0) << "loaded";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), c.error);
        if (c.answer == FontAnswer::Refused) {
            EXPECT_EQ(error.message(), "The disk does not answer");
            EXPECT_EQ(error.category(), PdfLibError::Category::InputOutput);
        }
    }
    EXPECT_EQ(asked, QStringList{face->file});
    if (c.error != 0) {
        // A refusal fails the document; a cancel leaves it usable.
        EXPECT_EQ(PDF_document_failed(p.get()), c.answer == FontAnswer::Refused);
        return;
    }
    // The copy is read in place of the file: it may go at once.
    ASSERT_TRUE(QFile::remove(copy));
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    PDF_setfont(p.get(), font, 20);
    PDF_fit_textline(p.get(), "From the copy", 0, 50, 700, "");
    PDF_end_page(p.get());
    PDF_close(p.get());
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QStringLiteral("From the copy"));
}

INSTANTIATE_TEST_SUITE_P(Answers, PdfFontFileSourceTest,
                         ::testing::Values(FontSourceCase{"ACopyIsReadInItsPlace", FontAnswer::CopyElsewhere, 0},
                                           FontSourceCase{"ARefusalThrowsItsMessage", FontAnswer::Refused,
                                                          PdfErrFontRefused},
                                           FontSourceCase{"ACancelStops", FontAnswer::Cancelled, PdfErrCancelled}),
                         [](const auto& info) { return std::string(info.param.name); });

// A face that stands in for characters the loaded font lacks is asked of
// the source as well: a refusal there stops the line, never shows the
// characters as boxes.
TEST(PdfTextTest, AStandInFaceTheSourceRefusesStopsTheLine)
{
    TempDir dir;
    QStringList asked;
    PdfPtr p = newPdf();
    PDF_set_font_file_source(p.get(), [&](const std::string& file) {
        asked.append(QFile::decodeName(QByteArray::fromStdString(file)));
        PdfFontFileAnswer answer;
        // The standard font's metrics are read; a stand-in face is not.
        if (asked.size() > 1) {
            answer.kind = PdfFontFileAnswer::Kind::Refused;
            answer.message = "The stand-in's disk does not answer";
        } else {
            answer.file = file;
        }
        return answer;
    });
    ASSERT_EQ(beginDocument(p.get(), dir.filePath(QStringLiteral("standin.pdf"))), 1);
    PDF_begin_page(p.get(), kPageWidth, kPageHeight);
    PDF_setfont(p.get(), PDF_load_font(p.get(), "Helvetica", 0, "host", "standinfaces true"), 20);
    try {
        PDF_fit_textline(p.get(), kWideText, 0, 50, 700, "");
        FAIL() << "no error";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrFontRefused);
        EXPECT_EQ(error.message(), "The stand-in's disk does not answer");
    }
    EXPECT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
}
