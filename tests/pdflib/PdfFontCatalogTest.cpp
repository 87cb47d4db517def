/*
 * Checks how font names turn into font files, against the fonts installed on the machine that runs
 * the tests. A table of names goes through resolve, each with the file it must give or none. The
 * list tests then feed the catalog's own faces back into resolve, so listing and lookup have to
 * agree. The standard fonts are looked up separately, by name to an existing file.
 */
#include "pdflib/PdfFontCatalog.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct ResolveCase {
    const char* name;
    const char* file; // file name expected, "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResolveCase. The quotes keep the row with the empty name visible in the output.
void PrintTo(const ResolveCase& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class PdfFontCatalogResolveTest : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(PdfFontCatalogResolveTest, NameGivesTheFaceOfThatStyle)
{
    const ResolveCase c = GetParam();
    const std::optional<PdfFontFace> face = PdfFontCatalog::resolve(QString::fromUtf8(c.name));
    if (*c.file == '\0') {
        // The message is evaluated only when the check fails, which is when face holds a value, so
        // the dereference is valid there.
        EXPECT_FALSE(face.has_value()) << qPrintable(face->file);
        return;
    }
    ASSERT_TRUE(face.has_value());
    // Only the file name is compared, so the fonts may be installed in any directory.
    EXPECT_EQ(QFileInfo(face->file).fileName(), QString::fromUtf8(c.file));
}

// A style the family lacks gives no face rather than a near one: "DejaVu Sans Light" resolves,
// "DejaVu Sans Light,Bold" does not.
INSTANTIATE_TEST_SUITE_P(DejaVu, PdfFontCatalogResolveTest,
                         ::testing::Values(ResolveCase{"DejaVu Sans", "DejaVuSans.ttf"},
                                           ResolveCase{"DejaVu Sans,Bold", "DejaVuSans-Bold.ttf"},
                                           ResolveCase{"DejaVu Sans,Italic", "DejaVuSans-Oblique.ttf"},
                                           ResolveCase{"DejaVu Sans,BoldItalic", "DejaVuSans-BoldOblique.ttf"},
                                           ResolveCase{"DejaVu Sans Condensed", "DejaVuSansCondensed.ttf"},
                                           ResolveCase{"DejaVu Sans Light", "DejaVuSans-ExtraLight.ttf"},
                                           ResolveCase{"DejaVu Serif,Bold", "DejaVuSerif-Bold.ttf"},
                                           ResolveCase{"Nimbus Sans", "NimbusSans-Regular.otf"},
                                           // Names compare exactly, case included.
                                           ResolveCase{"dejavu sans", ""}, ResolveCase{"DejaVu Sans,bold", ""},
                                           ResolveCase{"DejaVu Sans Light,Bold", ""}, ResolveCase{"No Such Family", ""},
                                           ResolveCase{"", ""}));

TEST(PdfFontCatalogTest, FaceNamesAreFamiliesOnceEachSortedWithoutCase)
{
    const QStringList names = PdfFontCatalog::faceNames();
    EXPECT_TRUE(names.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(names.contains(QStringLiteral("DejaVu Serif")));
    EXPECT_FALSE(names.contains(QStringLiteral("DejaVu Sans,Bold")));
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    // Neighbours may compare equal here: names differing only in case pass, since the set above
    // counts them as distinct.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LE(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0) << qPrintable(names[i]);
}

TEST(PdfFontCatalogTest, EveryListedFaceResolvesToItself)
{
    const QList<PdfFontFace> faces = PdfFontCatalog::faces();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(faces.isEmpty());
    for (const PdfFontFace& face : faces) {
        const std::optional<PdfFontFace> found = PdfFontCatalog::resolve(face.name());
        ASSERT_TRUE(found.has_value()) << qPrintable(face.name());
        // Two listed faces sharing a name but not a file would fail here, as resolve returns one
        // face per name.
        EXPECT_EQ(found->file, face.file) << qPrintable(face.name());
        EXPECT_FALSE(face.file.endsWith(QLatin1String(".pfb")) || face.file.endsWith(QLatin1String(".t1")))
            << "Type 1 files are not listed: " << qPrintable(face.file);
    }
}

TEST(PdfFontCatalogTest, EveryStandardFontHasItsMetricsFile)
{
    for (const char* name : {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique", "Helvetica",
                             "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Times-Roman",
                             "Times-Bold", "Times-Italic", "Times-BoldItalic", "Symbol", "ZapfDingbats"}) {
        EXPECT_TRUE(PdfFontCatalog::isStandardFont(QLatin1String(name))) << name;
        const QString file = PdfFontCatalog::standardFontFile(QLatin1String(name));
        // An empty path counts as not existing, so a name without a metrics file fails too.
        EXPECT_TRUE(QFileInfo::exists(file)) << name;
    }
    EXPECT_FALSE(PdfFontCatalog::isStandardFont(QStringLiteral("helvetica")));
    EXPECT_TRUE(PdfFontCatalog::standardFontFile(QStringLiteral("DejaVu Sans")).isEmpty());
}

} // namespace
