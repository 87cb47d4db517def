/*
 * Loads fonts by name and checks them directly, by the handles, widths and bytes they give, and
 * then in finished PDFs, by what PdfCheck reads back and renders. The path is the same throughout:
 * a set gives a handle, the handle gives a font, and writeTextPage() turns that font and a text
 * into a one-page file. There the text is encoded before finish(), and finish() comes before the
 * writer. Tests that compare two embeddings of one face use two sets, since a set answers a
 * repeated name and encoding with its first font.
 */
#include "pdflib/PdfFontSet_p.h"

#include "PdfCheck.h"
#include "TempDir.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns the error text, which compares equal to QString() on success, so that a failed assertion
// prints the reason. The handle goes out through the pointer and is -1 after a refusal.
QString load(PdfFontSet& set, const char* name, bool embed, int* handle)
{
    QString error;
    *handle = set.load(QString::fromUtf8(name), QStringLiteral("host"), embed, &error);
    return error;
}

// One A4 page showing `text` in `font` at 24 points, written with qpdf
// alone, so the fonts are judged by readers that are not ours.
QString writeTextPage(const TempDir& dir, const QString& name, PdfFont& font, const char* text, bool subset)
{
    QPDF pdf;
    pdf.emptyPDF();
    // This may be another font than the one loaded: a face loaded without embedding needs a
    // different one for text outside WinAnsi. Object and codes must both come from it, because
    // codes mean nothing in another font.
    PdfFont& shown = *font.forText(text); // as the text layer chooses
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", shown.object(pdf));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    const QByteArray codes = shown.encode(text);
    // A hex string needs no escaping, whatever bytes the codes hold: "(1)" in WinAnsi becomes
    // <283129>, where a literal string would need its parentheses and backslashes treated.
    const std::string content = "BT /F1 24 Tf 40 700 Td <" + codes.toHex().toStdString() + "> Tj ET";
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    // Called on the loaded font, not on the one chosen for the text, and only once the whole text
    // has been encoded.
    font.finish(pdf, subset);
    const QString path = dir.filePath(name);
    QPDFWriter writer(pdf, path.toUtf8().constData());
    // A fixed /ID keeps the output from varying between runs.
    writer.setStaticID(true);
    writer.write();
    return path;
}

TEST(PdfFontTest, StandardFontWidthsAreTheStandardMetrics)
{
    PdfFontSet set;
    int regular = -1;
    int bold = -1;
    ASSERT_EQ(load(set, "Helvetica", false, &regular), QString());
    ASSERT_EQ(load(set, "Helvetica-Bold", false, &bold), QString());
    // Widths of Helvetica and Helvetica-Bold in 1/1000 em: H e l l o.
    EXPECT_NEAR(set.font(regular)->width(set.font(regular)->encode("Hello")) * 1000, 722 + 556 + 222 + 222 + 556, 1);
    // Widths come for a font size of 1, hence the factor 1000. Bold sums to 2445 and regular to
    // 2278, so swapped metrics fail far outside the tolerance of 1.
    EXPECT_NEAR(set.font(bold)->width(set.font(bold)->encode("Hello")) * 1000, 722 + 556 + 278 + 278 + 611, 1);
    int mono = -1;
    ASSERT_EQ(load(set, "Courier", false, &mono), QString());
    PdfFont* courier = set.font(mono);
    // Three characters of 600 each. The euro sign is three bytes in UTF-8, so measuring bytes
    // instead of characters would give 5 * 600 = 3000.
    EXPECT_NEAR(courier->width(courier->encode("iW\xE2\x82\xAC")) * 1000, 1800, 1);
}

TEST(PdfFontTest, SymbolFontsMeasureInTheirOwnEncoding)
{
    PdfFontSet set;
    int symbol = -1;
    int dingbats = -1;
    ASSERT_EQ(load(set, "Symbol", false, &symbol), QString());
    ASSERT_EQ(load(set, "ZapfDingbats", false, &dingbats), QString());
    // Symbol "a" is alpha (631/1000); ZapfDingbats "!" is a scissors (974/1000).
    EXPECT_NEAR(set.font(symbol)->width(set.font(symbol)->encode("a")) * 1000, 631, 1);
    // The same byte in Helvetica is an exclamation mark 278 wide, so falling back to Latin metrics
    // would show here.
    EXPECT_NEAR(set.font(dingbats)->width(set.font(dingbats)->encode("!")) * 1000, 974, 1);
}

TEST(PdfFontTest, WinAnsiHoldsWhatItCanAndMarksTheRest)
{
    PdfFontSet set;
    int handle = -1;
    ASSERT_EQ(load(set, "Times-Roman", false, &handle), QString());
    PdfFont* font = set.font(handle);
    // The bytes come back raw; escaping them for a PDF string is left to whoever writes the
    // content.
    EXPECT_EQ(font->encode("(a\\b)"), QByteArray("(a\\b)"));
    // Ten bytes of UTF-8 become four codes, one each for the euro sign, e acute, the oe ligature
    // and the em dash.
    EXPECT_EQ(font->encode("\xE2\x82\xAC\xC3\xA9\xC5\x93\xE2\x80\x94"), QByteArray("\x80\xE9\x9C\x97"));
    // One question mark for each character, not for each byte: the two characters take five bytes
    // in UTF-8.
    EXPECT_EQ(font->encode("\xCE\xA9\xE4\xB8\xAD"), QByteArray("??"));
}

TEST(PdfFontTest, SameNameAndEncodingGiveTheSameHandleAndTheFirstEmbedding)
{
    PdfFontSet set;
    int first = -1;
    int again = -1;
    int other = -1;
    ASSERT_EQ(load(set, "DejaVu Sans", true, &first), QString());
    ASSERT_EQ(load(set, "DejaVu Sans", false, &again), QString());
    EXPECT_EQ(first, again);
    // The second load asked for no embedding but got the font of the first, because the embedding
    // wish is not part of what tells fonts apart.
    EXPECT_TRUE(set.font(again)->embedded());
    QString error;
    other = set.load(QStringLiteral("DejaVu Sans"), QStringLiteral("unicode"), false, &error);
    EXPECT_NE(other, first);
    EXPECT_EQ(set.font(other + 1), nullptr);
}

TEST(PdfFontTest, UnknownFontOrEncodingIsRefusedWithAReason)
{
    PdfFontSet set;
    QString error;
    EXPECT_EQ(set.load(QStringLiteral("No Such Font"), QStringLiteral("host"), false, &error), -1);
    EXPECT_TRUE(error.contains(QLatin1String("No Such Font"))) << qPrintable(error);
    EXPECT_EQ(set.load(QStringLiteral("Helvetica"), QStringLiteral("ebcdic"), false, &error), -1);
    EXPECT_TRUE(error.contains(QLatin1String("ebcdic"))) << qPrintable(error);
    EXPECT_EQ(set.font(-1), nullptr);
}

TEST(PdfFontTest, StandardFontTextComesBackFromPoppler)
{
    TempDir dir;
    PdfFontSet set;
    int handle = -1;
    ASSERT_EQ(load(set, "Helvetica-Bold", true, &handle), QString());
    const QString path =
        writeTextPage(dir, QStringLiteral("std.pdf"), *set.font(handle), "Caf\xC3\xA9 (1) \\ 5 \xE2\x82\xAC", true);
    ASSERT_TRUE(PdfCheck::qpdfCheck(path));
    EXPECT_EQ(PdfCheck::text(path).trimmed(), QStringLiteral("Café (1) \\ 5 €"));
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_EQ(fonts[0].name, QStringLiteral("Helvetica-Bold"));
    EXPECT_EQ(fonts[0].type, QStringLiteral("Type 1"));
    EXPECT_EQ(fonts[0].encoding, QStringLiteral("WinAnsi"));
    // Embedding was asked for at load, yet a standard font is still only named in the file.
    EXPECT_FALSE(fonts[0].embedded);
}

// One row: the face and the embedding wish for load(), the subset wish for finish(), and the font
// type the reader must report.
struct EmbedCase {
    const char* font;
    bool embed;
    bool subset;
    const char* type;
};

void PrintTo(const EmbedCase& c, std::ostream* out)
{
    *out << c.font << (c.embed ? " embedded" : " not embedded") << (c.subset ? " subset" : "");
}

class PdfFontEmbedTest : public ::testing::TestWithParam<EmbedCase>
{
};

// Greek, Cyrillic and a star lie outside Windows-1252; the parentheses and
// the backslash must not disturb the content.
constexpr const char* kWideText =
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x9F\xD1\x80\xD0\xB8 \xE2\x98\x85 (x\\y)";

TEST_P(PdfFontEmbedTest, TextComesBackAndEmbeddingIsAsAsked)
{
    const EmbedCase c = GetParam();
    TempDir dir;
    PdfFontSet set;
    int handle = -1;
    ASSERT_EQ(load(set, c.font, c.embed, &handle), QString());
    const QString path = writeTextPage(dir, QStringLiteral("t.pdf"), *set.font(handle), kWideText, c.subset);
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    // A character the face lacks shows its missing-glyph box, which reads
    // back as U+FFFD (the star, in the faces that have none).
    QString expected;
    // Goes by code points and asks the font that forText() picks, the one the page was written
    // with. In a face without the star, U+FFFD is expected between the two spaces.
    for (const char32_t ch : pdfCodePoints(kWideText))
        expected +=
            set.font(handle)->forText(kWideText)->lacks(ch) ? QString(QChar(0xFFFD)) : QString::fromUcs4(&ch, 1);
    EXPECT_EQ(PdfCheck::text(path).trimmed(), expected);
    const QList<PdfCheck::FontEntry> fonts = PdfCheck::fonts(path);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_EQ(fonts[0].type, QString::fromUtf8(c.type));
    EXPECT_EQ(fonts[0].encoding, QStringLiteral("Identity-H"));
    // A face not to be embedded is embedded all the same, as a subset, for
    // text beyond WinAnsiEncoding: nothing typed is lost.
    EXPECT_TRUE(fonts[0].embedded);
    // Only rows with embedding on and subsetting off expect the whole font.
    EXPECT_EQ(fonts[0].subset, c.subset || !c.embed);
    // Identity-H codes say nothing about characters by themselves; readers need the Unicode map to
    // extract or search the text.
    EXPECT_TRUE(fonts[0].unicode);
}

INSTANTIATE_TEST_SUITE_P(Faces, PdfFontEmbedTest,
                         ::testing::Values(EmbedCase{"DejaVu Sans", true, true, "CID TrueType"},
                                           EmbedCase{"DejaVu Sans", true, false, "CID TrueType"},
                                           EmbedCase{"DejaVu Sans", false, true, "CID TrueType"},
                                           EmbedCase{"DejaVu Serif,Bold", true, true, "CID TrueType"},
                                           EmbedCase{"Nimbus Sans", true, true, "CID Type 0C"},
                                           EmbedCase{"Nimbus Sans", true, false, "CID Type 0C"}));

// A subset keeps glyph ids: the page must look the same as with the whole
// font, and the file must be far smaller.
class PdfFontSubsetTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PdfFontSubsetTest, SubsetLooksLikeTheWholeFontAndIsSmaller)
{
    TempDir dir;
    PdfFontSet wholeSet;
    PdfFontSet subsetSet;
    int whole = -1;
    int subset = -1;
    ASSERT_EQ(load(wholeSet, GetParam(), true, &whole), QString());
    ASSERT_EQ(load(subsetSet, GetParam(), true, &subset), QString());
    const QString wholePath = writeTextPage(dir, QStringLiteral("whole.pdf"), *wholeSet.font(whole), kWideText, false);
    const QString subsetPath =
        writeTextPage(dir, QStringLiteral("subset.pdf"), *subsetSet.font(subset), kWideText, true);
    const QImage a = PdfCheck::renderPage(wholePath, 1, 72);
    const QImage b = PdfCheck::renderPage(subsetPath, 1, 72);
    ASSERT_FALSE(a.isNull());
    EXPECT_LE(PdfCheck::maxChannelDifference(a, b), 0);
    // The subset file must be less than a third of the other's size.
    EXPECT_LT(QFileInfo(subsetPath).size() * 3, QFileInfo(wholePath).size());
    QImage blank(a.size(), a.format());
    blank.fill(Qt::white);
    // Two blank pages would also be identical, so the page must show something.
    EXPECT_GT(PdfCheck::differingPixelShare(a, blank, 0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Outlines, PdfFontSubsetTest, ::testing::Values("DejaVu Sans", "Nimbus Sans"));

// Where the face is installed, a reader finds it by name and shows the same
// glyphs as with the embedded face.
constexpr const char* kLatinText = "Caf\xC3\xA9 (1) \\ 5 \xE2\x82\xAC";

// The text stays within WinAnsi on purpose: with wider text the second face would be embedded too,
// and the test would compare two embedded fonts.
TEST(PdfFontTest, UnembeddedFaceShowsLikeTheEmbeddedOneWhereInstalled)
{
    TempDir dir;
    PdfFontSet embeddedSet;
    PdfFontSet namedSet;
    int embedded = -1;
    int named = -1;
    ASSERT_EQ(load(embeddedSet, "DejaVu Sans", true, &embedded), QString());
    ASSERT_EQ(load(namedSet, "DejaVu Sans", false, &named), QString());
    const QImage a = PdfCheck::renderPage(
        writeTextPage(dir, QStringLiteral("e.pdf"), *embeddedSet.font(embedded), kLatinText, true), 1, 72);
    const QImage b = PdfCheck::renderPage(
        writeTextPage(dir, QStringLiteral("n.pdf"), *namedSet.font(named), kLatinText, true), 1, 72);
    // Leaves room for small rasterising differences: at 595 x 842 pixels, about 500 may differ by
    // more than the threshold.
    EXPECT_LT(PdfCheck::differingPixelShare(a, b, 32), 0.001);
}

} // namespace
