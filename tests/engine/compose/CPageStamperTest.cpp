#include "engine/compose/CPageStamper.h"

#include "BuildRun.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ScopedEnv.h"
#include "TestFonts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

struct Link {
    QString uri;
    QList<double> rect;
    QJsonObject annotation;
};

// Link annotations as qpdf sees them.
QList<Link> links(const QString& pdf)
{
    const QJsonObject objects = PdfCheck::qpdfJson(pdf)[QStringLiteral("qpdf")][1].toObject();
    const auto resolve = [&objects](const QJsonValue& value) {
        return value.isObject()
                   ? value.toObject()
                   : objects[QStringLiteral("obj:") + value.toString()].toObject()[QStringLiteral("value")].toObject();
    };
    QList<Link> result;
    for (const auto& entry : objects) {
        const QJsonObject value = entry.toObject()[QStringLiteral("value")].toObject();
        if (value[QStringLiteral("/Subtype")].toString() != QLatin1String("/Link"))
            continue;
        Link link;
        link.uri = resolve(value[QStringLiteral("/A")])[QStringLiteral("/URI")].toString().mid(2); // "u:"
        for (const auto& v : value[QStringLiteral("/Rect")].toArray())
            link.rect.append(v.toDouble());
        link.annotation = value;
        result.append(link);
    }
    return result;
}

void expectRect(const QList<double>& rect, const QList<double>& expected)
{
    ASSERT_EQ(rect.size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rect[k], expected[k], 0.1) << "corner value " << k;
}

// The rows and columns of the pixels that `match`, on a page rendered at 72 dpi.
QRect colourBox(const QImage& page, const std::function<bool(const QColor&)>& match)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (match(page.pixelColor(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

bool orange(const QColor& c)
{
    return c.red() > 170 && c.green() > 50 && c.green() < 170 && c.blue() < 90;
}
bool bluish(const QColor& c)
{
    return c.blue() > 150 && c.red() < 110 && c.green() < 110;
}
bool greenish(const QColor& c)
{
    return c.green() > 100 && c.red() < 90 && c.blue() < 90;
}
bool magenta(const QColor& c)
{
    return c.red() > 200 && c.blue() > 200 && c.green() < 60;
}
bool cyan(const QColor& c)
{
    return c.green() > 200 && c.blue() > 200 && c.red() < 60;
}

// Inside `outer` grown by `slack` pixels on every side.
void expectWithin(const QRect& box, const QRect& outer, int slack = 2)
{
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(outer.adjusted(-slack, -slack, slack, slack).contains(box))
        << "box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
}

class StampBuildTest : public BuildRunTest
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        composer.SetClock([] { return QDateTime(QDate(2026, 12, 24), QTime(9, 5, 7)); });
        // A4 pages in millimetres, stamps laid out across the page.
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 5;
        sheet.snapshot.PageOptions.PageSizeUnits_ComboIndex = 0;
        header().FitMode = footer().FitMode = 0;
    }

    QString addImage(const QString& name, const QSize& size, const QColor& colour = Qt::white)
    {
        const QString path = source(name);
        EXPECT_TRUE(ImageFixtures::writeImage(path, solid(size, colour), "PNG"));
        list.add(path);
        return path;
    }
    // An image that is no source of the build.
    QString stampImage(const QString& name, const QSize& size, const QColor& colour)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(ImageFixtures::writeImage(path, solid(size, colour), "PNG"));
        return path;
    }
    static QImage solid(const QSize& size, const QColor& colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    PageStampValues& header() { return sheet.snapshot.HeaderFooter.Header; }
    PageStampValues& footer() { return sheet.snapshot.HeaderFooter.Footer; }
    WatermarkValues& watermark() { return sheet.snapshot.Watermarks; }
    static void colour(PageStampValues& stamp, int r, int g, int b)
    {
        stamp.ColorR = r;
        stamp.ColorG = g;
        stamp.ColorB = b;
    }
};

// Text header, footer and watermark on A4 pages of "All to One": tokens per
// page, each stamp in its band, and its link over it.
TEST_F(StampBuildTest, TextStampsCarryTheirTokensStandWhereTheyBelongAndLink)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        addImage(QLatin1String(name), QSize(120, 80));
    GeneralSettingsValues& g = sheet.snapshot.General;
    g.BuildMode = 1;
    g.DestinationPDFFileNameString = QStringLiteral("all");
    header().TextContent = QStringLiteral("Page #[PageNumber] of #[FileName]");
    header().WebLink = QStringLiteral("https://example.com/header");
    colour(header(), 230, 110, 0);
    footer().TextContent = QStringLiteral("#[BuildDate] #[BuildTime] 100%");
    footer().WebLink = QStringLiteral("https://example.com/footer?a=1&b=2");
    colour(footer(), 0, 0, 255);
    watermark().TextWatermarkContent = QStringLiteral("DRAFT");
    watermark().TextWatermarkWebLink = QStringLiteral("https://example.com/mark");
    watermark().TextWatermarkColor_R = 0;
    watermark().TextWatermarkColor_G = 160;
    watermark().TextWatermarkColor_B = 0;
    run();

    const QString pdf = outPath(QStringLiteral("all.pdf"));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    ASSERT_EQ(PdfCheck::pageCount(pdf), 3);
    const char* names[] = {"a.png", "b.png", "c.png"};
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfCheck::text(pdf, page).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(QLatin1String(names[page - 1]))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("12/24/2026 09:05:07 100%"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("DRAFT"))) << text.toStdString();
    }

    // A4 at 72 dpi: rows count from the top, PDF heights from the bottom.
    const QImage shown = PdfCheck::renderPage(pdf, 1).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(595, 842));
    expectWithin(colourBox(shown, orange), QRect(0, 842 - 838, 584, 38)); // 0.95 H + 0.045 H box
    expectWithin(colourBox(shown, bluish), QRect(0, 842 - 51, 584, 38)); // from 0.015 H
    expectWithin(colourBox(shown, greenish), QRect(205, 842 - 481, 183, 72)); // centre cell, a third high

    const QList<Link> all = links(pdf);
    ASSERT_EQ(all.size(), 9);
    for (const Link& link : all) {
        if (link.uri == QLatin1String("https://example.com/header"))
            expectRect(link.rect, {0, 799.9, 595, 842});
        else if (link.uri == QLatin1String("https://example.com/footer?a=1&b=2"))
            expectRect(link.rect, {0, 0, 595, 50.52});
        else if (link.uri == QLatin1String("https://example.com/mark"))
            expectRect(link.rect, {205.37, 409.5, 387.84, 480.6});
        else
            ADD_FAILURE() << link.uri.toStdString();
        EXPECT_EQ(link.annotation[QStringLiteral("/C")].toArray(), (QJsonArray{1, 0, 0}));
    }
}

// Image header and a watermark image turned a quarter; an empty footer text
// with a link still gets its link.
TEST_F(StampBuildTest, ImageStampsAndAQuarterTurnedWatermark)
{
    addImage(QStringLiteral("page.png"), QSize(120, 80));
    header().Type = 1;
    header().ImageContent = stampImage(QStringLiteral("head.png"), QSize(200, 20), Qt::magenta);
    header().WebLink = QStringLiteral("https://example.com/head-image");
    footer().WebLink = QStringLiteral("https://example.com/empty-footer");
    watermark().WatermarkType = 1;
    watermark().ImageWatermarkContent = stampImage(QStringLiteral("mark.png"), QSize(200, 50), Qt::cyan);
    watermark().ImageWatermarkRotationDegree = 90;
    watermark().ImageWatermarkWebLink = QStringLiteral("https://example.com/mark-image");
    run();

    const QString pdf = outPath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf));
    const QImage shown = PdfCheck::renderPage(pdf, 1).convertToFormat(QImage::Format_RGB32);
    // The header image meets a box of the page's width and a tenth of its height.
    const QRect head = colourBox(shown, magenta);
    expectWithin(head, QRect(0, 842 - 842, 595, 85));
    EXPECT_GT(head.width(), 590);
    // Turned a quarter: a standing strip left of the centre cell's middle.
    const QRect mark = colourBox(shown, cyan);
    expectWithin(mark, QRect(167, 842 - 405, 46, 183));
    EXPECT_GT(mark.height(), 3 * mark.width());

    QMap<QString, QList<double>> rects;
    for (const Link& link : links(pdf))
        rects.insert(link.uri, link.rect);
    ASSERT_EQ(rects.size(), 3);
    expectRect(rects.value(QStringLiteral("https://example.com/head-image")), {0, 757.8, 595, 842});
    expectRect(rects.value(QStringLiteral("https://example.com/empty-footer")), {0, 0, 595, 50.52});
    // The area turned a quarter about its origin: its bounding box on the page.
    expectRect(rects.value(QStringLiteral("https://example.com/mark-image")), {83.37, 222.27, 296.67, 404.74});
}

// With "Auto Size" each page's stamps take that page's own size.
TEST_F(StampBuildTest, AutoSizePagesStampWithTheirOwnSize)
{
    sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0;
    addImage(QStringLiteral("wide.png"), QSize(400, 100)); // 300 x 75 points at Qt's 96 dpi
    addImage(QStringLiteral("tall.png"), QSize(100, 400)); // 75 x 300 points
    GeneralSettingsValues& g = sheet.snapshot.General;
    g.BuildMode = 1;
    g.DestinationPDFFileNameString = QStringLiteral("all");
    header().TextContent = QStringLiteral("Page #[PageNumber]");
    header().WebLink = QStringLiteral("https://example.com/header");
    run();

    const QString pdf = outPath(QStringLiteral("all.pdf"));
    const QList<QSizeF> sizes = PdfCheck::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GT(sizes[0].width(), sizes[0].height());
    QList<QList<double>> rects;
    for (const Link& link : links(pdf))
        rects.append(link.rect);
    ASSERT_EQ(rects.size(), 2);
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a[2] > b[2]; });
    for (int k = 0; k < 2; ++k) {
        const double w = sizes[k].width();
        const double h = sizes[k].height();
        expectRect(rects[k], {0, 0.95 * h, w, h});
    }
    EXPECT_TRUE(PdfCheck::text(pdf, 2).contains(QStringLiteral("Page 2")));
}

// In "Section mode" a header belongs to each cell of a sheet of several
// images: four images, four header links, each over the top tenth of its cell.
TEST_F(StampBuildTest, SectionModeHeaderStandsInEachCell)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        addImage(QLatin1String(name), QSize(120, 80));
    GeneralSettingsValues& g = sheet.snapshot.General;
    g.BuildMode = 1;
    g.DestinationPDFFileNameString = QStringLiteral("all");
    sheet.snapshot.PageOptions.ImagesPerPageImages_ComboIndex = 3; // 4 images, 2 x 2
    header().FitMode = 1;
    header().TextContent = QStringLiteral("#[FileName]");
    header().WebLink = QStringLiteral("https://example.com/cell");
    run();

    const QString pdf = outPath(QStringLiteral("all.pdf"));
    ASSERT_EQ(PdfCheck::pageCount(pdf), 1);
    const QString text = PdfCheck::text(pdf);
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << text.toStdString();
    QList<QList<double>> rects;
    for (const Link& link : links(pdf))
        rects.append(link.rect);
    ASSERT_EQ(rects.size(), 4);
    std::sort(rects.begin(), rects.end());
    const QList<QList<double>> expected = {{0, 371.32, 291.55, 412.58},
                                           {0, 799.9, 291.55, 841.16},
                                           {302.55, 371.32, 594.1, 412.58},
                                           {302.55, 799.9, 594.1, 841.16}};
    for (int k = 0; k < 4; ++k)
        expectRect(rects[k], expected[k]);
}

// A plain build stays plain: no font and no extra content for empty stamps.
TEST_F(StampBuildTest, EmptyStampsAddNothing)
{
    addImage(QStringLiteral("page.png"), QSize(120, 80));
    run();
    const QString pdf = outPath(QStringLiteral("page.pdf"));
    EXPECT_TRUE(PdfCheck::fonts(pdf).isEmpty());
    EXPECT_TRUE(links(pdf).isEmpty());
}

// What each font embedding choice writes for a Latin header and a Greek
// footer in a face of each kind: a face not embedded is written by name
// where its text fits WinAnsiEncoding, and as an embedded subset where it
// does not. No reader warns about any of them.
struct EmbedModeCase {
    const char* name;
    int enabled; // EnableFontEmbedStatus
    int mode; // FontEmbedIntoPDFDocMode: 0 selected fonts, 1 all, 2 none
    bool selected; // the face is among the selected fonts
    bool embeds; // the header's face is embedded
};

struct StampFace {
    const char* name; // empty: a Type 1 face of its own (ScopedType1Face)
    const char* named; // pdffonts' type, written by name
    const char* embedded; // and embedded
    // An embedded face of this kind still shows the Greek with a second
    // font (a Type 1 face keeps one byte a character).
    bool twinWhenEmbedded = false;
};

class StampFontEmbedTest : public StampBuildTest,
                           public ::testing::WithParamInterface<std::tuple<StampFace, EmbedModeCase>>
{
};

TEST_P(StampFontEmbedTest, PdfFontsShowWhatTheModeEmbeds)
{
    const auto& [face, c] = GetParam();
    std::optional<ScopedType1Face> type1;
    if (!*face.name) {
        type1.emplace(ScopedType1Face::Format::Segments);
        if (!type1->ok())
            GTEST_SKIP() << type1->reason().toStdString();
    }
    const QString faceName = type1 ? type1->family() : QString::fromUtf8(face.name);
    addImage(QStringLiteral("page.png"), QSize(120, 80));
    header().TextContent = QStringLiteral("Report page #[PageNumber]");
    header().TextFontName = faceName;
    footer().TextContent = QString::fromUtf8("\xCE\xA3\xCE\xB5\xCE\xBB\xCE\xAF\xCE\xB4\xCE\xB1");
    footer().TextFontName = faceName;
    sheet.snapshot.FontOptions.EnableFontEmbedStatus = c.enabled;
    sheet.snapshot.FontOptions.FontEmbedIntoPDFDocMode = c.mode;
    if (c.selected)
        sheet.snapshot.FontOptions.SelectedFontMru = {faceName};
    run();

    const QString pdf = outPath(QStringLiteral("page.pdf"));
    QStringList written;
    for (const PdfCheck::FontEntry& font : PdfCheck::fonts(pdf))
        written.append(font.type + (font.embedded ? QStringLiteral(" embedded") : QStringLiteral(" named")));
    QStringList expected{QString::fromUtf8(face.embedded) + QStringLiteral(" embedded")};
    if (!c.embeds)
        expected.prepend(QString::fromUtf8(face.named) + QStringLiteral(" named"));
    else if (face.twinWhenEmbedded)
        expected.prepend(expected.first());
    EXPECT_EQ(written, expected);
    const QString text = PdfCheck::text(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Report page 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(footer().TextContent)) << text.toStdString();
    // Fault guarded: an OpenType face with PostScript outlines was written
    // unembedded with Identity-H, and every reader warned.
    const QList<QStringList> readers{{"pdftotext", pdf, outPath(QStringLiteral("page.txt"))},
                                     {"pdftoppm", "-r", "36", pdf, outPath(QStringLiteral("shown"))},
                                     {"mutool", "draw", "-q", "-N", "-o", outPath(QStringLiteral("shown.png")), pdf}};
    for (const QStringList& reader : readers) {
        const auto result = PdfCheck::run(reader.first(), reader.mid(1));
        EXPECT_TRUE(result.ok() && result.err.isEmpty())
            << reader.first().toStdString() << ": " << result.err.constData();
    }
    // Embedded, both stamps read back and show where the reader has no font
    // at all: dark pixels in the top quarter (header) and bottom quarter.
    if (c.embeds) {
        const ScopedEnv noFonts("FONTCONFIG_FILE",
                                QFile::encodeName(writeFontConfig(dir, QStringLiteral("empty.conf"), {})));
        const QString bare = PdfCheck::text(pdf).simplified();
        EXPECT_TRUE(bare.contains(QStringLiteral("Report page 1")) && bare.contains(footer().TextContent))
            << bare.toStdString();
        const QImage page = PdfCheck::renderPage(pdf, 1, 72).convertToFormat(QImage::Format_RGB32);
        const auto darkIn = [&page](int top, int bottom) {
            int dark = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < page.width(); ++x)
                    dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            return dark;
        };
        EXPECT_GT(darkIn(0, page.height() / 4), 20);
        EXPECT_GT(darkIn(page.height() * 3 / 4, page.height()), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StampFontEmbedTest,
    ::testing::Combine(::testing::Values(StampFace{"DejaVu Sans", "TrueType", "CID TrueType"},
                                         StampFace{"Nimbus Sans", "Type 1", "CID Type 0C"},
                                         StampFace{"", "Type 1", "Type 1", true}),
                       ::testing::Values(EmbedModeCase{"EmbeddingOff", 0, 0, false, false},
                                         EmbedModeCase{"SelectedFontsWithTheFace", 1, 0, true, true},
                                         EmbedModeCase{"SelectedFontsWithoutTheFace", 1, 0, false, false},
                                         EmbedModeCase{"AllFonts", 1, 1, false, true},
                                         EmbedModeCase{"NoFonts", 1, 2, false, false})),
    [](const auto& info) {
        const char* face = std::get<0>(info.param).name;
        std::string name = std::string(*face ? face : "Type1Face") + std::get<1>(info.param).name;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

// Fault guarded: stamp text in a face that lacks its characters was drawn
// as "?????": an empty font name (what a first run stores) and a face that
// is not installed fell back to a standard font, and a face without Greek
// or Cyrillic showed missing-glyph boxes. The characters now come from an
// installed face that has them, embedded as the settings say.
struct LackingFaceCase {
    const char* name;
    const char* fontName;
    int embedAllWhole; // 1: every font embedded whole (no subsets)
    bool cjk; // the watermark is Chinese text, which needs a face that has it
};

class StampTextInAFaceThatLacksItsCharacters : public StampBuildTest,
                                               public ::testing::WithParamInterface<LackingFaceCase>
{
};

TEST_P(StampTextInAFaceThatLacksItsCharacters, TakesThemFromAFaceThatHasThem)
{
    const LackingFaceCase& c = GetParam();
    const QString chinese = QString::fromUtf8("\xE6\x96\x87\xE6\xA1\xA3"); // two CJK ideographs
    if (c.cjk && PdfCheck::run(QStringLiteral("fc-list"), {QStringLiteral(":charset=6587")}).out.trimmed().isEmpty())
        GTEST_SKIP() << "no installed face has CJK characters (fc-list :charset=6587 lists none)";
    addImage(QStringLiteral("page.png"), QSize(120, 80));
    const QString greek = QString::fromUtf8("\xCE\x91\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC"); // Αναφορά
    const QString cyrillic = QString::fromUtf8("\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82"); // Отчёт
    header().TextContent = greek + QStringLiteral(" Report #[PageNumber]");
    footer().TextContent = cyrillic;
    watermark().TextWatermarkContent = c.cjk ? chinese : greek + u' ' + cyrillic;
    for (QString* name : {&header().TextFontName, &footer().TextFontName, &watermark().TextWatermarkFontName})
        *name = QString::fromUtf8(c.fontName);
    sheet.snapshot.FontOptions.EnableFontEmbedStatus = c.embedAllWhole;
    sheet.snapshot.FontOptions.FontEmbedIntoPDFDocMode = c.embedAllWhole;
    sheet.snapshot.FontOptions.EnableFontSubsettingStatus = 1 - c.embedAllWhole;
    run();

    const QString pdf = outPath(QStringLiteral("page.pdf"));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    const QString text = PdfCheck::text(pdf).simplified();
    for (const QString& shown : {greek + QStringLiteral(" Report 1"), cyrillic, watermark().TextWatermarkContent})
        EXPECT_TRUE(text.contains(shown)) << text.toStdString();
    EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(pdf);
    ASSERT_FALSE(fonts.isEmpty());
    for (const PdfCheck::FontEntry& font : fonts) {
        // Only a standard font is written by name, for Latin text it holds.
        const bool standard = font.type == QLatin1String("Type 1") && !font.embedded;
        EXPECT_TRUE(font.embedded || standard) << font.name.toStdString() << " " << font.type.toStdString();
        if (font.embedded) {
            EXPECT_EQ(font.subset, c.embedAllWhole == 0) << font.name.toStdString();
        }
    }
    // Embedded, the text reads back on a reader that has no fonts at all.
    const ScopedEnv noFonts("FONTCONFIG_FILE",
                            QFile::encodeName(writeFontConfig(dir, QStringLiteral("empty.conf"), {})));
    const QString bare = PdfCheck::text(pdf).simplified();
    EXPECT_TRUE(bare.contains(cyrillic) && bare.contains(watermark().TextWatermarkContent)) << bare.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StampTextInAFaceThatLacksItsCharacters,
                         ::testing::Values(LackingFaceCase{"EmptyFontName", "", 0, false},
                                           LackingFaceCase{"FontNotInstalled", "Velmora No Such Face", 0, false},
                                           LackingFaceCase{"EmptyFontNameAllEmbeddedWhole", "", 1, false},
                                           LackingFaceCase{"FaceWithoutTheseCharacters", "D050000L", 0, false},
                                           LackingFaceCase{"FaceWithoutTheseCharactersWhole", "D050000L", 1, false},
                                           LackingFaceCase{"ChineseInTheDefaultFont", "", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Fault guarded: a character no installed face has is drawn as the face's
// missing-glyph box, and the text map gave that box the first such
// character of the document, so every later one read back as it:
// "CJK 漢字 Thai สวัสดี" as "CJK 漢漢 Thai 漢漢漢漢漢漢", control characters
// too. Such a character now reads back as U+FFFD, in every kind of face;
// a standard font shows and reads back "?" for it (a control character is
// a blank there).
struct MissingGlyphCase {
    const char* name;
    const char* fontName; // empty with `type1`: a Type 1 face of its own
    bool type1;
    int embedMode; // FontEmbedIntoPDFDocMode: 1 all fonts, 2 none
    int subset; // EnableFontSubsettingStatus
    const char* drawnBy; // pdffonts' type of the embedded font with the missing glyph; empty: none embedded
};

class StampTextNoFaceHas : public StampBuildTest, public ::testing::WithParamInterface<MissingGlyphCase>
{
public:
    // Characters no face installed here has: CJK ideographs, Thai and the
    // private use area.
    static const QString& nowhere()
    {
        static const QString characters = QString::fromUtf8("\xE6\xBC\xA2\xE5\xAD\x97"
                                                            "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x94"
                                                            "\xE0\xB8\xB5\xEE\x80\x80\xEE\x80\x81");
        return characters;
    }
    // What a reader should take from `written` drawn in the row's font. A
    // standard font holds none of the text's characters beyond ASCII.
    static QString readBack(const QString& written, bool standard)
    {
        QString text;
        for (const QChar c : written) {
            if (c.unicode() < 0x20)
                text += standard ? u' ' : QChar(0xFFFD);
            else if (standard ? c.unicode() > 0x7E : nowhere().contains(c))
                text += standard ? u'?' : QChar(0xFFFD);
            else
                text += c;
        }
        return text.simplified();
    }
};

TEST_P(StampTextNoFaceHas, ReadsBackAsNoOtherCharacter)
{
    const MissingGlyphCase& c = GetParam();
    for (const QChar ch : nowhere()) {
        const QString charset = QStringLiteral(":charset=%1").arg(ch.unicode(), 0, 16);
        if (!PdfCheck::run(QStringLiteral("fc-list"), {charset}).out.trimmed().isEmpty())
            GTEST_SKIP() << "an installed face has U+" << QString::number(ch.unicode(), 16).toStdString();
    }
    std::optional<ScopedType1Face> type1;
    if (c.type1) {
        type1.emplace(ScopedType1Face::Format::Segments);
        if (!type1->ok())
            GTEST_SKIP() << type1->reason().toStdString();
    }
    addImage(QStringLiteral("page.png"), QSize(120, 80));
    // Greek, which the faces have, and then CJK and Thai; the private use
    // area and a control character after.
    header().TextContent = QString::fromUtf8("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 CJK \xE6\xBC\xA2\xE5\xAD\x97 "
                                             "Thai \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94"
                                             "\xE0\xB8\xB5 page #[PageNumber]");
    footer().TextContent = QString::fromUtf8("PUA \xEE\x80\x81\xEE\x80\x80 ctl \x01 end");
    const QString faceName = type1 ? type1->family() : QString::fromUtf8(c.fontName);
    header().TextFontName = footer().TextFontName = faceName;
    sheet.snapshot.FontOptions.EnableFontEmbedStatus = 1;
    sheet.snapshot.FontOptions.FontEmbedIntoPDFDocMode = c.embedMode;
    sheet.snapshot.FontOptions.EnableFontSubsettingStatus = c.subset;
    run();

    const QString pdf = outPath(QStringLiteral("page.pdf"));
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    QStringList embedded;
    for (const PdfCheck::FontEntry& font : PdfCheck::fonts(pdf))
        if (font.embedded)
            embedded.append(font.type);
    if (*c.drawnBy)
        EXPECT_TRUE(embedded.contains(QString::fromUtf8(c.drawnBy))) << embedded.join(u',').toStdString();
    else
        EXPECT_TRUE(embedded.isEmpty()) << embedded.join(u',').toStdString();
    const bool standard = !*c.drawnBy;
    const QString text = PdfCheck::text(pdf).simplified();
    QString headerText = header().TextContent;
    headerText = readBack(headerText.replace(QStringLiteral("#[PageNumber]"), QStringLiteral("1")), standard);
    EXPECT_TRUE(text.contains(headerText))
        << "expected " << headerText.toStdString() << "\n  read    " << text.toStdString();
    const QString footerText = readBack(footer().TextContent, standard);
    EXPECT_TRUE(text.contains(footerText))
        << "expected " << footerText.toStdString() << "\n  read    " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faces, StampTextNoFaceHas,
    ::testing::Values(MissingGlyphCase{"TrueTypeSubset", "DejaVu Sans", false, 1, 1, "CID TrueType"},
                      MissingGlyphCase{"TrueTypeWhole", "DejaVu Sans", false, 1, 0, "CID TrueType"},
                      MissingGlyphCase{"TrueTypeByName", "DejaVu Sans", false, 2, 1, "CID TrueType"},
                      MissingGlyphCase{"OpenTypeCffSubset", "Nimbus Sans", false, 1, 1, "CID Type 0C"},
                      MissingGlyphCase{"OpenTypeCffWhole", "Nimbus Sans", false, 1, 0, "CID Type 0C"},
                      MissingGlyphCase{"OpenTypeCffByName", "Nimbus Sans", false, 2, 1, "CID Type 0C"},
                      MissingGlyphCase{"Type1Subset", "", true, 1, 1, "Type 1"},
                      MissingGlyphCase{"Type1Whole", "", true, 1, 0, "Type 1"},
                      MissingGlyphCase{"Type1ByName", "", true, 2, 1, "Type 1"},
                      MissingGlyphCase{"StandardFont", "Times-Roman", false, 1, 1, ""},
                      // The default font draws a line beyond WinAnsiEncoding
                      // in an installed face that has its Greek.
                      MissingGlyphCase{"DefaultFontWithStandIns", "", false, 1, 1, "CID TrueType"}),
    [](const auto& info) { return std::string(info.param.name); });
