/*
 * Checks the destination PDF of build and tool jobs, from the option texts derived from the
 * settings to real files read back from a temporary folder. The file tests follow one sequence:
 * CreatePdfObject(), BeginDestinationDocument(), the document settings, pages from a CPagePlacer
 * and finally Finish(), which settles whether a file appears. Several tests break that sequence at
 * some point, with no pages, an aborted page, a missing password or a missing folder, and check
 * that an existing file keeps its content and no partial file remains.
 */
#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CJobSettingsLoader.h"
#include "engine/compose/CPagePlacer.h"
#include "engine/settings/CJobSettingsDefaults.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "PdfCheck.h"
#include "RecordingJobMessages.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(CDestinationDocumentTest, CompatibilityFollowsTheSecurityLevelUnlessPdfSources)
{
    // Indexed by security level. The version rises with the encryption from level 1 to level 4,
    // while level 0 gives 1.6; with PDF sources the level no longer matters and the answer is 1.6
    // throughout.
    const char* const withoutPdf[] = {"1.6", "1.3", "1.4", "1.5", "1.6", "1.6"};
    for (int level = 0; level < 6; ++level) {
        EXPECT_STREQ(CDestinationDocument::GetCompatibility(level, false), withoutPdf[level]) << level;
        EXPECT_STREQ(CDestinationDocument::GetCompatibility(level, true), "1.6") << level;
    }
}

struct PermissionCase {
    int level;
    int switches; // bit i: the i-th switch in the record's order
    const char* expected;
};

class PermissionTable : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P(PermissionTable, ListsTheWordsTheLevelAllows)
{
    PDFBuildSettings s;
    s.Security.SecurityLevel = GetParam().level;
    // The position in this array is the bit number in the case's switches, so the order must stay
    // as it is: 0x11 sets bits 0 and 4, which are printing and assembling.
    int* switches[] = {&s.Security.DisablePrintPermission,
                       &s.Security.DisableModifyPermission,
                       &s.Security.DisableCopyAndExtractPermission,
                       &s.Security.DisableCommentPermission,
                       &s.Security.DisableAssemblePermission,
                       &s.Security.DisableAccessPermission,
                       &s.Security.DisableFormFieldFillingPermission,
                       &s.Security.DisableHRPrintPermission};
    // Shifts the wanted bit down and masks it, so each switch becomes 0 or 1 and none is left over
    // from the defaults.
    for (int i = 0; i < 8; ++i)
        *switches[i] = (GetParam().switches >> i) & 1;
    EXPECT_EQ(CDestinationDocument::ComposePermissions(s), GetParam().expected);
}

// Level 1 knows just the first four words, so 0xF0, which sets only the upper four switches, gives
// an empty text there. From level 2 on all eight can appear. Each word is followed by a space,
// also the last, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Levels, PermissionTable,
    ::testing::Values(PermissionCase{1, 0xFF, "noprint nomodify nocopy noannots "}, PermissionCase{1, 0xF0, ""},
                      PermissionCase{2, 0xFF,
                                     "noprint nomodify nocopy noannots noassemble noaccessible noforms nohiresprint "},
                      PermissionCase{3, 0x11, "noprint noassemble "}, PermissionCase{4, 0x80, "nohiresprint "},
                      PermissionCase{4, 0x00, ""}));

TEST(CDestinationDocumentTest, ViewerValuesByChoice)
{
    const char* const actions[] = {"type fitwidth",   "type fitheight",       "type fitwindow",
                                   "type fitvisible", "type fitvisiblewidth", "type fitvisibleheight"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(CDestinationDocument::GetOpenAction(i), actions[i]);
    // An index outside the list falls to the last action instead of reading past a table.
    EXPECT_STREQ(CDestinationDocument::GetOpenAction(17), "type fitvisibleheight");
    const char* const modes[] = {"none", "bookmarks", "thumbnails", "fullscreen"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(CDestinationDocument::GetOpenMode(i), modes[i]);

    PDFBuildSettings s;
    // Indexes 0 to 7 stand for fixed durations that are not evenly spaced: index 5 means 10
    // seconds. Index 8 takes the custom number of seconds instead, 42 below.
    const int seconds[] = {1, 2, 3, 4, 5, 10, 15, 30};
    for (int i = 0; i < 8; ++i) {
        s.ViewerOptions.PDFPageTransitionDuration_ComboIndex = i;
        EXPECT_EQ(CDestinationDocument::GetPageDuration(s), seconds[i]);
    }
    s.ViewerOptions.PDFPageTransitionDuration_ComboIndex = 8;
    s.ViewerOptions.PDFPageTransitionCustomDurationSeconds = 42;
    EXPECT_EQ(CDestinationDocument::GetPageDuration(s), 42);
    // The time stands in as the source of chance, so zero, a small value and a present-day
    // millisecond count must all land in 0 to 11.
    for (qint64 t : {0LL, 999LL, 1700000000123LL}) {
        const int index = CDestinationDocument::PickRandomTransition(t, 3);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 12); // "Random" itself is never chosen
    }
}

// A build document made through the engine, with `pages` blank pages.
class DocumentFixture : public ::testing::Test
{
protected:
    // Defaults go in first and the snapshot is loaded over them; the other way round the defaults
    // would replace what the test has set. Tests therefore finish their snapshot before calling
    // this.
    std::unique_ptr<PDFBuildSettings> settings(const PDFSettingsSnapshot& snapshot)
    {
        auto s = std::make_unique<PDFBuildSettings>();
        CJobSettingsDefaults::SetDefaultBuildSettings(*s);
        CJobSettingsLoader::LoadBuildSettings(*s, snapshot);
        return s;
    }

    // Begins a document at `path` and places `pages` empty pages.
    bool make(CDestinationDocument& document, PDFBuildSettings& s, const QString& path, int pages)
    {
        // The || stops at the first failure, so no document is begun without a PDF object. The
        // caller gets only false; the reason is in the recorded messages.
        if (!document.CreatePdfObject(path) || !document.BeginDestinationDocument(path))
            return false;
        // Applied after the document has begun and before the first page is placed.
        if (!document.ApplyBuildDocumentSettings())
            return false;
        CPagePlacer placer(document, s);
        for (int i = 0; i < pages; ++i) {
            // With the settings used here a page holds one image, so each pass opens a page and
            // closes it again. With 0 pages the loop does nothing and the document stays begun but
            // empty, which the tests on surviving files rely on.
            placer.BeginPageIfNeeded();
            placer.EndPageIfFull();
        }
        return true;
    }

    TempDir dir;
    // The document reports problems here instead of showing them, so a test can demand silence or
    // count the messages.
    RecordingJobMessages messages;
};

struct SecurityCase {
    int level;
    // The revision of the standard security handler, the /R entry of the file's encryption
    // dictionary.
    int R;
    const char* method; // qpdf names the method from revision 4 on
    // The PDF version the file itself declares; it has to agree with GetCompatibility() for the
    // same level without PDF sources.
    const char* version;
};

class SecurityLevels : public DocumentFixture, public ::testing::WithParamInterface<SecurityCase>
{
};

// Writes a one-page file with both passwords and three switches set, then reads the result back
// with tools that know nothing of the settings.
TEST_P(SecurityLevels, GiveTheirEncryptionAndPermissions)
{
    PDFSettingsSnapshot snapshot;
    snapshot.Security.SecurityLevel = GetParam().level;
    snapshot.Security.UserPasswordEnabled = 1;
    // The passwords hold a space and braces on purpose: the file must later open with exactly
    // these, so they have to reach the library whole.
    snapshot.Security.UserPassword = QStringLiteral("us er");
    snapshot.Security.OwnerPasswordEnabled = 1;
    snapshot.Security.OwnerPassword = QStringLiteral("{owner}");
    snapshot.Security.DisablePrintPermission = 1;
    snapshot.Security.DisableAssemblePermission = 1;
    snapshot.Security.DisableHRPrintPermission = 1;
    auto s = settings(snapshot);
    const QString path = dir.filePath(QStringLiteral("secured.pdf"));
    {
        // The inner block destroys the document before the file is examined, so the checks see
        // what remains once the writer is gone.
        CDestinationDocument document(*s, messages, false);
        ASSERT_TRUE(make(document, *s, path, 1));
        document.Finish(1, 1, 0);
    }
    ASSERT_TRUE(messages.silent()) << messages.join(QLatin1Char('\n')).toStdString();
    // pageCount() gives -1 for a file it cannot open. Without this check a file with no user
    // password at all could pass the next one.
    EXPECT_EQ(PdfCheck::pageCount(path), -1) << "opened without a password";
    EXPECT_EQ(PdfCheck::pageCount(path, QStringLiteral("us er")), 1);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(path, &report, QStringLiteral("{owner}"))) << report.toStdString();
    const PdfCheck::Encryption e = PdfCheck::encryption(path, QStringLiteral("us er"));
    ASSERT_TRUE(e.encrypted);
    EXPECT_EQ(e.R, GetParam().R);
    EXPECT_EQ(e.streamMethod.toStdString(), GetParam().method);
    EXPECT_EQ(PdfCheck::info(path, QStringLiteral("us er")).value(QStringLiteral("PDF version")).toStdString(),
              GetParam().version);
    // The fallback is the opposite of the expected value each time, so a permission missing from
    // the report fails the test instead of passing by default.
    EXPECT_FALSE(e.allowed.value(QStringLiteral("print low resolution"), true));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("modify other"), false));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("extract for any purpose"), false));
    // Level 1 has no separate permissions for assembling and high-resolution printing, as the
    // permission table above shows, so those two switches can be checked only from level 2 on.
    if (GetParam().level >= 2) {
        EXPECT_FALSE(e.allowed.value(QStringLiteral("modify document assembly"), true));
        EXPECT_FALSE(e.allowed.value(QStringLiteral("print high resolution"), true));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SecurityLevels,
                         ::testing::Values(SecurityCase{1, 2, "", "1.3"}, SecurityCase{2, 3, "", "1.4"},
                                           SecurityCase{3, 4, "RC4", "1.5"}, SecurityCase{4, 4, "AESv2", "1.6"}));

TEST_F(DocumentFixture, LevelZeroSetsNoPasswordWhateverTheSwitches)
{
    // The level is left at the snapshot's default while passwords and a restriction are switched
    // on; the level alone decides, and the file opens without a password.
    PDFSettingsSnapshot snapshot;
    snapshot.Security.UserPasswordEnabled = snapshot.Security.OwnerPasswordEnabled = 1;
    snapshot.Security.UserPassword = snapshot.Security.OwnerPassword = QStringLiteral("x");
    snapshot.Security.DisablePrintPermission = 1;
    auto s = settings(snapshot);
    const QString path = dir.filePath(QStringLiteral("open.pdf"));
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, path, 2));
    document.Finish(1, 1, 1);
    EXPECT_FALSE(PdfCheck::encryption(path).encrypted);
    EXPECT_EQ(PdfCheck::pageCount(path), 2);
}

TEST_F(DocumentFixture, ToolDocumentsArePdf16WithOnlyTheirInformation)
{
    // Uses the merge defaults and their own loader instead of the fixture's settings(), as a tool
    // job has no snapshot to load from.
    auto s = std::make_unique<PDFBuildSettings>();
    CJobSettingsDefaults::SetDefaultMergeSettings(*s);
    CJobSettingsLoader::LoadMergeSettings(*s);
    const QString path = dir.filePath(QStringLiteral("merged.pdf"));
    CDestinationDocument document(*s, messages, true);
    ASSERT_TRUE(document.CreatePdfObject(path));
    ASSERT_TRUE(document.BeginDestinationDocument(path));
    // Takes the place of ApplyBuildDocumentSettings() in the sequence; the version is 1.6 here
    // without any PDF source having been added.
    ASSERT_TRUE(document.ApplyToolDocumentSettings(QStringLiteral("PDF File Merger")));
    CPagePlacer placer(document, *s);
    placer.BeginPageIfNeeded();
    document.Finish(1, 1, 1);
    const auto info = PdfCheck::info(path);
    EXPECT_EQ(info.value(QStringLiteral("PDF version")), QStringLiteral("1.6"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Velmora PDF Manager Lite 4.0"));
    EXPECT_EQ(PdfCheck::pageCount(path), 1); // the open page is ended when the document is finished
}

TEST_F(DocumentFixture, MissingPasswordRefusesRatherThanWritingAWeakerFile)
{
    PDFSettingsSnapshot snapshot;
    snapshot.Security.SecurityLevel = 4;
    snapshot.Security.UserPasswordEnabled = 1; // a password that could not be decrypted loads empty
    auto s = settings(snapshot);
    CDestinationDocument document(*s, messages, false);
    // The refusal comes at the first step, before a destination is begun, so there is one message
    // and not even an empty file in the folder.
    EXPECT_FALSE(document.CreatePdfObject(dir.filePath(QStringLiteral("weak.pdf"))));
    EXPECT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(dir.fileNames().isEmpty());
}

TEST_F(DocumentFixture, InformationAndViewerOptionsReachTheFile)
{
    PDFSettingsSnapshot snapshot;
    snapshot.DocumentInfo.Title = QStringLiteral("Ünïcode タイトル");
    snapshot.DocumentInfo.Author = QStringLiteral("Ann");
    snapshot.ViewerOptions.HideToolBarEnabled = 1;
    snapshot.ViewerOptions.OpenPDFDocumentPageMode_ComboIndex = 3; // full screen: transitions apply
    snapshot.ViewerOptions.PDFPageTransitionEffect_ComboIndex = 2; // "Cover"
    snapshot.ViewerOptions.PDFPageTransitionDuration_ComboIndex = 5; // 10 seconds
    snapshot.PageOptions.PageSizeStandard_ComboIndex = 5; // A4
    snapshot.PageOptions.PageSizeUnits_ComboIndex = 1;
    snapshot.PageOptions.PageCropBoxLeft = 10;
    snapshot.PageOptions.PageCropBoxTop = 20;
    // Asks for a linearized file, which isLinearized() checks below.
    snapshot.OptimizeOptions.OptimizePDFForFastWebViewEnabled = 1;
    auto s = settings(snapshot);
    const QString path = dir.filePath(QStringLiteral("info.pdf"));
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, path, 2));
    document.Finish(1, 1, 1);
    ASSERT_TRUE(messages.silent()) << messages.join(QLatin1Char('\n')).toStdString();

    const auto info = PdfCheck::info(path);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Ünïcode タイトル"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("Ann"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Velmora PDF Manager Lite 4.0"));
    EXPECT_TRUE(PdfCheck::isLinearized(path));
    // The compact form has no spaces after colons and commas, which the text searches below depend
    // on; an indented form would match none of them.
    const QString json = QString::fromUtf8(PdfCheck::qpdfJson(path).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(json.contains(QLatin1String("\"/HideToolbar\":true"))) << json.left(400).toStdString();
    EXPECT_TRUE(json.contains(QLatin1String("\"/PageMode\":\"/FullScreen\"")));
    EXPECT_TRUE(json.contains(QLatin1String("/Cover")));
    EXPECT_TRUE(json.contains(QLatin1String("\"/Dur\":10")));
    // PDF boxes are measured from the lower left corner. On A4, 595 by 842, a left crop of 10
    // moves the first number to 10 and a top crop of 20 lowers the upper edge to 842 - 20 = 822;
    // the uncropped right and bottom stay at 595 and 0.
    EXPECT_TRUE(json.contains(QLatin1String("\"/CropBox\":[10,0,595,822]"))) << json.toStdString();
}

TEST_F(DocumentFixture, OnlyCreatorWhenTheInformationIsEmpty)
{
    auto s = settings(PDFSettingsSnapshot{});
    const QString path = dir.filePath(QStringLiteral("bare.pdf"));
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, path, 1));
    document.Finish(1, 1, 0);
    const auto info = PdfCheck::info(path);
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Velmora PDF Manager Lite 4.0"));
    // Tests that the key is absent; comparing value() with an empty string would also accept an
    // empty Title entry in the file.
    EXPECT_FALSE(info.contains(QStringLiteral("Title")));
    EXPECT_FALSE(info.contains(QStringLiteral("Author")));
    // Transitions belong to the full-screen page mode only.
    const QString json = QString::fromUtf8(PdfCheck::qpdfJson(path).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(json.contains(QLatin1String("/Trans")));
    EXPECT_FALSE(json.contains(QLatin1String("/Dur")));
}

// The old file used to be emptied when the document began and deleted when
// nothing was placed: it must survive until a new document is complete.
TEST_F(DocumentFixture, ExistingDestinationSurvivesAnEmptyDocument)
{
    const QString path = dir.writeFile(QStringLiteral("Report.pdf"), "old content");
    auto s = settings(PDFSettingsSnapshot{});
    // Both build modes run against the same old file, so the second round also shows that the
    // first left it usable.
    for (int buildMode : {0, 1}) {
        CDestinationDocument document(*s, messages, false);
        ASSERT_TRUE(make(document, *s, path, 0));
        // Checked while the new document is still open: beginning must not truncate or replace the
        // file under the final name.
        EXPECT_EQ(readFileBytes(path), QByteArray("old content")) << "touched when the document began";
        document.Finish(0, 0, buildMode);
        EXPECT_FALSE(document.HasPdfObject());
        EXPECT_EQ(readFileBytes(path), QByteArray("old content"));
        // Exactly one name in the folder means that whatever the unfinished document wrote is gone
        // too, not just that the old file survived.
        EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("Report.pdf")});
    }
    // A new empty destination leaves no file at all.
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, dir.filePath(QStringLiteral("new.pdf")), 0));
    document.Finish(0, 0, 0);
    EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("Report.pdf")});
}

// After a fault on a page the half-made document used to stay behind.
TEST_F(DocumentFixture, FaultOnAPageLeavesNoPartialOutput)
{
    const QString path = dir.writeFile(QStringLiteral("Report.pdf"), "old content");
    auto s = settings(PDFSettingsSnapshot{});
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, path, 2));
    // The placer is a temporary and is gone after this line, so the failure has to be kept in the
    // document, where Finish() can still see it.
    CPagePlacer(document, *s).AbortPage();
    EXPECT_TRUE(document.SourceFailed);
    // The arguments are those of the successful three-page test below, so the aborted page alone
    // must make Finish() discard two pages that were already placed.
    document.Finish(1, 1, 1);
    EXPECT_FALSE(document.HasPdfObject());
    EXPECT_EQ(readFileBytes(path), QByteArray("old content"));
    EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("Report.pdf")});
}

// The other side of the two tests above: with pages placed and no failure, Finish() puts the new
// document under the old name and leaves no second file behind.
TEST_F(DocumentFixture, CompleteDocumentReplacesTheOldFile)
{
    const QString path = dir.writeFile(QStringLiteral("Report.pdf"), "old content");
    auto s = settings(PDFSettingsSnapshot{});
    CDestinationDocument document(*s, messages, false);
    ASSERT_TRUE(make(document, *s, path, 3));
    document.Finish(1, 1, 1);
    EXPECT_EQ(PdfCheck::pageCount(path), 3);
    EXPECT_TRUE(PdfCheck::qpdfCheck(path));
    EXPECT_EQ(dir.fileNames(), QStringList{QStringLiteral("Report.pdf")});
}

TEST_F(DocumentFixture, UnwritableDestinationGivesTheCreateMessage)
{
    auto s = settings(PDFSettingsSnapshot{});
    CDestinationDocument document(*s, messages, false);
    const QString path = dir.filePath(QStringLiteral("missing/folder/x.pdf"));
    // Creating the object succeeds although the folder is missing; the path is first found
    // unusable when the document begins, and that step reports it, once.
    ASSERT_TRUE(document.CreatePdfObject(path));
    EXPECT_FALSE(document.BeginDestinationDocument(path));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(
        messages.messages.first().startsWith(QStringLiteral("Building |Creating destination PDF file failed.")));
    // A failed begin does not release the object. Finish() still has to be called, also with
    // nothing placed, and it cleans up.
    EXPECT_TRUE(document.HasPdfObject());
    document.Finish(0, 0, 0);
    EXPECT_FALSE(document.HasPdfObject());
}

// Fault guarded: every failure to create the destination blamed an existing
// file's "'Read-only' or 'Hidden'" attributes, also when the folder is missing.
struct CreateFailedCase {
    const char* name;
    QString relativePath; // below the temporary folder, which holds the file "plain"
    QString expectedTail; // after "Creating destination PDF file failed.\n"; %1 = the folder
};

// Prints the case by name in failure messages; GoogleTest would otherwise dump the struct as
// bytes.
void PrintTo(const CreateFailedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreateFailedTextTest : public ::testing::TestWithParam<CreateFailedCase>
{
};

TEST_P(CreateFailedTextTest, SaysWhatIsWrongWithTheDestination)
{
    TempDir dir;
    // This one file serves two cases: as the parent of "plain/x.pdf" it is no folder, and as the
    // destination itself it already exists.
    dir.writeFile(QStringLiteral("plain"), "a file, not a folder");
    const QString path = dir.filePath(GetParam().relativePath);
    // Worked out from the path, so for "plain/x.pdf" the message names the file "plain" as the
    // folder that does not exist. The text for an existing file has no %1, and arg() returns it
    // unchanged apart from a Qt warning.
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_EQ(CDestinationDocument::CreateFailedText(path),
              QStringLiteral("Creating destination PDF file failed.\n") + GetParam().expectedTail.arg(folder));
}

// The advice about other programs and attributes may appear only when the destination really
// exists; with an unusable folder the text names that folder instead.
INSTANTIATE_TEST_SUITE_P(
    Destinations, CreateFailedTextTest,
    ::testing::Values(CreateFailedCase{"MissingFolder", QStringLiteral("missing/x.pdf"),
                                       QStringLiteral("The folder \"%1\" does not exist.")},
                      CreateFailedCase{"FolderIsAFile", QStringLiteral("plain/x.pdf"),
                                       QStringLiteral("The folder \"%1\" does not exist.")},
                      CreateFailedCase{"ExistingFile", QStringLiteral("plain"),
                                       QStringLiteral("Destination PDF file already exist and please check whether:\n"
                                                      "(1) the PDF file has been used by other programs.\n"
                                                      "(2) the PDF file has 'Read-only' or 'Hidden' attributes.")}),
    [](const ::testing::TestParamInfo<CreateFailedCase>& info) { return std::string(info.param.name); });

// The trial must leave no trace: an existing file keeps its bytes and a new name leaves no file
// behind. A path that is itself a folder cannot be created as a file and gives false.
TEST_F(DocumentFixture, TestCreateFileLeavesAnExistingFileAlone)
{
    const QString path = dir.writeFile(QStringLiteral("keep.pdf"), "keep me");
    EXPECT_TRUE(CDestinationDocument::TestCreateFile(path));
    EXPECT_EQ(readFileBytes(path), QByteArray("keep me"));
    EXPECT_TRUE(CDestinationDocument::TestCreateFile(dir.filePath(QStringLiteral("fresh.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fresh.pdf"))));
    EXPECT_FALSE(CDestinationDocument::TestCreateFile(dir.path()));
}

} // namespace
