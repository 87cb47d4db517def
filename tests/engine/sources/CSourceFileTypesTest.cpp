/*
 * Turns file names into extension keys, source types and image type names, checking each step
 * against one table of cases. The key is made from the name and looked up to get the type, and the
 * type then gives the image type name. Extension lists and type filters use the same form, a dot,
 * the extension and a closing blank, so a key can be searched for in them directly.
 */
#include "engine/sources/CSourceFileTypes.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    const char* fileName;
    const char* key;
    SourceFileType type;
    const char* imageType;
};

class SourceTypeTable : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(SourceTypeTable, ClassifiesByExtension)
{
    const QString key = CSourceFileTypes::MakeExtensionKey(QString::fromUtf8(GetParam().fileName));
    // The key keeps the case of the file name, "Photo.JPG" giving ".JPG ", so the lookup after it
    // has to ignore case.
    EXPECT_EQ(key.toStdString(), GetParam().key);
    EXPECT_EQ(CSourceFileTypes::GetSourceFileType(key), GetParam().type);
    EXPECT_STREQ(CSourceFileTypes::GetImageTypeName(GetParam().type), GetParam().imageType);
}

// The dot and the closing blank keep a match whole: ".jp " is not found in ".jpg ", nor ".peg " in
// ".jpeg ". A dot in a folder name gives no key.
INSTANTIATE_TEST_SUITE_P(Files, SourceTypeTable,
                         ::testing::Values(TypeCase{"Photo.JPG", ".JPG ", SourceTypeJpeg, "jpeg"},
                                           TypeCase{"a.jpeg", ".jpeg ", SourceTypeJpeg, "jpeg"},
                                           TypeCase{"b.JPF", ".JPF ", SourceTypeJpeg2000, "jpeg2000"},
                                           TypeCase{"SCAN.TIF", ".TIF ", SourceTypeTiff, "tiff"},
                                           TypeCase{"c.tiff", ".tiff ", SourceTypeTiff, "tiff"},
                                           TypeCase{"d.bmp", ".bmp ", SourceTypeBmp, "bmp"},
                                           TypeCase{"e.png", ".png ", SourceTypePng, "png"},
                                           TypeCase{"f.gif", ".gif ", SourceTypeGif, "gif"},
                                           TypeCase{"g.Pdf", ".Pdf ", SourceTypePdf, "auto"},
                                           TypeCase{"h.jp", ".jp ", SourceTypeOther, "auto"}, // no partial match
                                           TypeCase{"i.peg", ".peg ", SourceTypeOther, "auto"},
                                           TypeCase{"archive.tar.gz", ".gz ", SourceTypeOther, "auto"},
                                           TypeCase{"README", "", SourceTypeOther, "auto"},
                                           TypeCase{"/dir.jpg/README", "", SourceTypeOther, "auto"}));

TEST(CSourceFileTypesTest, TheAcceptedTypesJoinInTheOrderTheListsShowThem)
{
    EXPECT_STREQ(ExtensionLists::kAllTypes, ".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif .pdf ");
    EXPECT_STREQ(ExtensionLists::kPdf, ".pdf ");
}

TEST(CSourceFileTypesTest, PdfSourcesAreSeenInTheTypeFilter)
{
    EXPECT_TRUE(CSourceFileTypes::FilterHasPdfSources(QLatin1String(ExtensionLists::kAllTypes)));
    EXPECT_TRUE(CSourceFileTypes::FilterHasPdfSources(QStringLiteral(".PDF ")));
    EXPECT_FALSE(CSourceFileTypes::FilterHasPdfSources(QStringLiteral(".jpg .jpeg ")));
    // An empty key must count as absent, although a plain text search finds an empty string in any
    // list.
    EXPECT_FALSE(CSourceFileTypes::ListContainsKey(QStringLiteral(".jpg "), QString()));
}

} // namespace
