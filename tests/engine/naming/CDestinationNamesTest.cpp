/*
 * Fixes the exact paths CDestinationNames makes for builds, single TIFF pages and the PDF tools.
 * Build names combine a settings snapshot, the source item and the list's folder, while tool names
 * combine ToolJobOptions with the source item. The tables vary one option at a time and compare
 * whole paths, so folder, prefix, number and extension are checked together. Only the FileExists
 * checks touch the disk.
 */
#include "engine/naming/CDestinationNames.h"
#include "engine/base/ToolJobOptions.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/DragDropFileItem.h"
#include "TempDir.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// The name is cut from the path by the class under test, so an error in GetFileNamePart would show
// in the other tests too.
DragDropFileItem item(const QString& path)
{
    DragDropFileItem i;
    i.FullPath = path;
    i.FileName = CDestinationNames::GetFileNamePart(path);
    return i;
}

// The destination folder when neither a set folder nor a shell call decides otherwise. It has no
// trailing slash, so the separator must be added when a name is joined to it.
const QString kList = QStringLiteral("/home/ann/Listed");

struct BuildCase {
    const char* name;
    // 0 names the PDF after its source, 1 gives one PDF the set name.
    int buildMode;
    // For one PDF per source, 1 puts the set text in front, as in Scan_photo.pdf. With buildMode 1
    // the set text is the whole name even when this is 0, as the AllToOne row shows.
    int nameOption;
    // 1 selects the set folder, which also wins over shellInvoked.
    int pathOption;
    // Without a set folder, true puts the PDF beside its source instead of in the list's folder.
    bool shellInvoked;
    const char* expected;
};

class BuildNameTable : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(BuildNameTable, MakesThePath)
{
    PDFSettingsSnapshot settings;
    GeneralSettingsValues& general = settings.General;
    general.DestinationPDFFileNameOptions = GetParam().nameOption;
    // The name and folder strings are filled in for every row, so rows with option 0 also prove
    // that an unselected string is ignored where it should be.
    general.DestinationPDFFileNameString = QStringLiteral("Scan");
    general.DestinationPDFFilePathOptions = GetParam().pathOption;
    general.DestinationPDFFilePathString = QStringLiteral("/data/out");
    const QString path = CDestinationNames::MakeDestinationName(settings, item(QStringLiteral("/src/photos/photo.jpg")),
                                                                kList, GetParam().shellInvoked, GetParam().buildMode);
    EXPECT_EQ(path.toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BuildNameTable,
    ::testing::Values(BuildCase{"OneToOneSourceName", 0, 0, 0, false, "/home/ann/Listed/photo.pdf"},
                      BuildCase{"OneToOneSetName", 0, 1, 0, false, "/home/ann/Listed/Scan_photo.pdf"},
                      BuildCase{"OneToOneSetPath", 0, 0, 1, false, "/data/out/photo.pdf"},
                      BuildCase{"OneToOneShellInvoked", 0, 0, 0, true, "/src/photos/photo.pdf"},
                      BuildCase{"OneToOneSetPathWinsOverShell", 0, 1, 1, true, "/data/out/Scan_photo.pdf"},
                      BuildCase{"AllToOne", 1, 0, 0, false, "/home/ann/Listed/Scan.pdf"},
                      BuildCase{"AllToOneSetPath", 1, 1, 1, false, "/data/out/Scan.pdf"},
                      BuildCase{"AllToOneShellInvoked", 1, 0, 0, true, "/src/photos/Scan.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CDestinationNamesTest, TiffPagesGetTheirNumberBeforeTheExtension)
{
    PDFSettingsSnapshot settings;
    settings.General.DestinationPDFFilePathOptions = 0;
    const DragDropFileItem scan = item(QStringLiteral("/in/scan.tiff"));
    // The page number is used as given, so the first page is 0 and not 1. The folder comes once
    // with and once without a trailing slash, and both must give a single separator.
    EXPECT_EQ(CDestinationNames::MakeTiffPageDestinationName(settings, scan, QStringLiteral("/out/"), false, 0, 0),
              QStringLiteral("/out/scan_0.pdf"));
    EXPECT_EQ(CDestinationNames::MakeTiffPageDestinationName(settings, scan, QStringLiteral("/out"), false, 0, 3),
              QStringLiteral("/out/scan_3.pdf"));
}

// Each main-window list keeps its own folder: a build from the
// drag-and-drop list never writes into the folder listing's set folder.
TEST(CDestinationNamesTest, TheActiveListChoosesTheFolderPair)
{
    // Both folder pairs are set and switched on, so only the active list can decide between them.
    PDFSettingsSnapshot settings;
    settings.General.DestinationPDFFilePathOptions = 1;
    settings.General.DestinationPDFFilePathString = QStringLiteral("/listing/out");
    settings.General.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame = 1;
    settings.General.DestinationPDFFilePathString_ForDragDropFileListInMainFrame = QStringLiteral("/dragged/out");
    const DragDropFileItem photo = item(QStringLiteral("/src/photo.jpg"));
    // A new snapshot has the folder listing active, so the plain pair applies.
    EXPECT_EQ(CDestinationNames::MakeDestinationName(settings, photo, kList, false, 0),
              QStringLiteral("/listing/out/photo.pdf"));
    settings.ActiveFileList = ActiveFileListDragDrop;
    EXPECT_EQ(CDestinationNames::MakeDestinationName(settings, photo, kList, false, 0),
              QStringLiteral("/dragged/out/photo.pdf"));
    EXPECT_EQ(CDestinationNames::GetDestinationFolder(settings, kList), QStringLiteral("/dragged/out"));
}

struct ToolCase {
    const char* name;
    // 0 uses the source name alone, 1 puts the prefix and an underscore before it.
    int namingMode;
    // Hides the different parameter lists of the naming methods behind one signature; rows for a
    // single output leave the source item unused.
    std::function<QString(const ToolJobOptions&, const DragDropFileItem&)> make;
    const char* expected;
};

class ToolNameTable : public ::testing::TestWithParam<ToolCase>
{
};

TEST_P(ToolNameTable, MakesThePath)
{
    ToolJobOptions options;
    // Merging and splitting a document return this full path unchanged; the per-source names are
    // built from DestinationLocation instead.
    options.DestinationPDFFilePath = QStringLiteral("/out/merged.pdf");
    options.DestinationNamingMode = GetParam().namingMode;
    options.DestinationNamePrefix = QStringLiteral("Q3");
    options.DestinationLocation = QStringLiteral("/out");
    // The source has two dots, and only the last part is its extension, so "report.final" must
    // survive in every name made from it.
    EXPECT_EQ(GetParam().make(options, item(QStringLiteral("/in/report.final.pdf"))).toStdString(),
              GetParam().expected);
}

using N = CDestinationNames;
// SplitPartPrefix joins Q3, report.final and 12 with underscores and adds the extension:
// /out/Q3_report.final_12.pdf.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolNameTable,
    ::testing::Values(
        ToolCase{"Merge", 0, [](auto& o, auto&) { return N::MakeMergeDestinationName(o); }, "/out/merged.pdf"},
        ToolCase{"SplitDocument", 0, [](auto& o, auto&) { return N::GetSplitDestinationPath(o); }, "/out/merged.pdf"},
        ToolCase{"SplitPart", 0, [](auto& o, auto& i) { return N::MakeSplitDestinationName(o, i, 1); },
                 "/out/report.final_1.pdf"},
        ToolCase{"SplitPartPrefix", 1, [](auto& o, auto& i) { return N::MakeSplitDestinationName(o, i, 12); },
                 "/out/Q3_report.final_12.pdf"},
        ToolCase{"Extract", 0, [](auto& o, auto& i) { return N::MakeExtractDestinationName(o, i); },
                 "/out/report.final_ExtractedOk.pdf"},
        ToolCase{"ExtractPrefix", 1, [](auto& o, auto& i) { return N::MakeExtractDestinationName(o, i); },
                 "/out/Q3_report.final_ExtractedOk.pdf"},
        ToolCase{"ExtractPage", 0, [](auto& o, auto& i) { return N::MakeExtractPartDestinationName(o, i, 2); },
                 "/out/report.final_2.pdf"},
        ToolCase{"Remove", 0, [](auto& o, auto& i) { return N::MakeRemoveDestinationName(o, i); },
                 "/out/report.final_RemovedOk.pdf"},
        ToolCase{"RemovePrefix", 1, [](auto& o, auto& i) { return N::MakeRemoveDestinationName(o, i); },
                 "/out/Q3_report.final_RemovedOk.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CDestinationNamesTest, NumberedAlternativeNumbersTheFirstName)
{
    EXPECT_EQ(N::MakeNumberedFileName(QStringLiteral("/d/Report.pdf"), 1), QStringLiteral("/d/Report (1).pdf"));
    EXPECT_EQ(N::MakeNumberedFileName(QStringLiteral("/d/Report.pdf"), 2), QStringLiteral("/d/Report (2).pdf"));
    // The only dot is in the folder name, so there is no extension and the number goes at the very
    // end.
    EXPECT_EQ(N::MakeNumberedFileName(QStringLiteral("/d.x/Report"), 3), QStringLiteral("/d.x/Report (3).pdf"));
}

TEST(CDestinationNamesTest, PathPartsUseTheSlash)
{
    EXPECT_EQ(N::GetFileNamePart(QStringLiteral("/a/b/c.pdf")), QStringLiteral("c.pdf"));
    EXPECT_EQ(N::GetPathWithoutExtension(QStringLiteral("/a.b/c")), QStringLiteral("/a.b/c"));
    // The folder part keeps its final slash, so a file name can be appended directly.
    EXPECT_EQ(N::GetSourceFolder(QStringLiteral("/a/b/c.pdf")), QStringLiteral("/a/b/"));
    EXPECT_EQ(N::AddTrailingSeparator(QStringLiteral("/a/")), QStringLiteral("/a/"));
    PDFSettingsSnapshot settings;
    // With the default options the list's folder comes back unchanged, without an added slash.
    EXPECT_EQ(N::GetDestinationFolder(settings, kList), kList);
    settings.General.DestinationPDFFilePathOptions = 1;
    settings.General.DestinationPDFFilePathString = QStringLiteral("/set");
    EXPECT_EQ(N::GetDestinationFolder(settings, kList), QStringLiteral("/set"));
    TempDir dir;
    EXPECT_TRUE(N::FileExists(dir.writeFile(QStringLiteral("x.pdf"), "x")));
    EXPECT_FALSE(N::FileExists(QString()));
}

} // namespace
