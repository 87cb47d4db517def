// The program started as the file-manager menus start it: the list modes
// build from a list file and end by themselves, the settings-only mode
// ends with its sheet. Every run has its own profile and XDG folders.

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CMainFrame.h"
#include "app/lists/CBuildHandOff.h"
#include "app/lists/CRightFileListView.h"
#include "controls/dialogs/CMessageBox.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "ProgramRun.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kNonAscii = QStringLiteral("\u00e9t\u00e9 \u65e5");

// Three JPEG images: one in the folder, one in a subfolder, one with a
// non-ASCII name.
QStringList writeImages(const TempDir& dir)
{
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("sub/b.jpg"), kNonAscii + QStringLiteral(".jpg")};
    for (int i = 0; i < names.size(); ++i) {
        dir.makeDir(QStringLiteral("sub"));
        EXPECT_TRUE(ImageFixtures::writeImage(dir.filePath(names[i]), ImageFixtures::pattern(120, 80, i), "JPEG"));
    }
    return names;
}

// A list file as a file manager's menu would write it, with the tags in
// another order and an empty line among the names.
QString writeList(const TempDir& dir, const QString& folder, const QStringList& names, const char* destination)
{
    QByteArray text = "<Destination PDF File>\r\n" + QByteArray(destination)
                      + "\r\n<Building Mode>\r\nx\r\n"
                        "<Current Folder>\r\n"
                      + QFile::encodeName(folder) + "\r\n<Current Selected Files>\r\n";
    text += QFile::encodeName(names[0]) + "\r\n\r\n";
    for (int i = 1; i < names.size(); ++i)
        text += QFile::encodeName(names[i]) + "\r\n";
    return dir.writeFile(QStringLiteral("list.txt"), text);
}

void expectJpegPdf(const QString& path, int pages)
{
    QString report;
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(PdfCheck::qpdfCheck(path, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(path), pages);
    const QList<PdfCheck::ImageEntry> images = PdfCheck::images(path);
    ASSERT_EQ(images.size(), pages);
    for (const PdfCheck::ImageEntry& image : images)
        EXPECT_EQ(image.encoding, QStringLiteral("jpeg"));
}

// The user's own General values, which a list build must leave as they are.
void writeUserValues(const ProgramRun& run)
{
    CProfileStore store(run.ProfilePath());
    store.WriteProfileInt(QStringLiteral("Settings\\GeneralSettings"), QStringLiteral("GeneralSettings_BuildMode"), 0);
    store.WriteProfileString(QStringLiteral("Settings\\GeneralSettings"),
                             QStringLiteral("GeneralSettings_DestinationPDFFileNameString"), QStringLiteral("Mine"));
    store.Flush();
}

// The list's view mode is saved in every mode; placement and integration
// values only when their loaders ran (normal start).
void expectNoWindowState(const ProgramRun& run)
{
    CProfileStore store(run.ProfilePath());
    for (const QString& name : store.Entries(QStringLiteral("Main Frame"))) {
        EXPECT_FALSE(name.startsWith(QStringLiteral("Position_"))) << name.toStdString();
        EXPECT_FALSE(name.startsWith(QStringLiteral("ShellIntegrate_"))) << name.toStdString();
    }
}

void expectUserValuesAndNoWindowState(const ProgramRun& run)
{
    CProfileStore store(run.ProfilePath());
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("Settings\\GeneralSettings"),
                                  QStringLiteral("GeneralSettings_BuildMode"), -1),
              0);
    EXPECT_EQ(store.GetProfileString(QStringLiteral("Settings\\GeneralSettings"),
                                     QStringLiteral("GeneralSettings_DestinationPDFFileNameString")),
              QStringLiteral("Mine"));
    expectNoWindowState(run);
}

// Fault guarded: a list build made the whole hidden main window, whose
// browser listed the home folder and put it into the address bar's
// history, and saved the state of the windows it never showed. Only the
// PDF settings are kept.
void expectOnlyPdfSettings(const ProgramRun& run)
{
    CProfileStore store(run.ProfilePath());
    for (const char* section : {"Main Frame", "Address Bar", "File Filter", "Folders Tool Bar", "PDFBuildToolBarState",
                                "FolderToolBarState", "GoToolBarState", "PDFTools\\General"})
        EXPECT_EQ(store.Entries(QString::fromLatin1(section)), QStringList()) << section;
    EXPECT_FALSE(store.Entries(QStringLiteral("Settings\\PDFPageOptions")).isEmpty());
}

// Builds Album.pdf in `photos` from three JPEG files, all to one, as the
// file manager starts it; expects it built.
PdfCheck::ToolResult buildAlbum(const ProgramRun& run, const TempDir& photos)
{
    const QStringList names = writeImages(photos);
    const QString list = writeList(photos, photos.path(), names, "Album.pdf");
    PdfCheck::ToolResult result = run.Velmora({QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    expectJpegPdf(photos.filePath(QStringLiteral("Album.pdf")), 3);
    return result;
}

} // namespace

TEST(StartModesTest, AllToOneBuildsOnePdfFromTheListAndEnds)
{
    ProgramRun run;
    writeUserValues(run);
    TempDir photos;
    buildAlbum(run, photos);
    expectUserValuesAndNoWindowState(run);
    expectOnlyPdfSettings(run);
}

// Fault guarded: every start loaded the keyring library, GIO and what
// only they bring (seven libraries, thousands of relocations) though a run
// with no session bus never asks the keyring. The dynamic linker's log of
// the run names every library it loads.
TEST(StartModesTest, AListBuildWithoutASessionBusNeverLoadsTheKeyringLibrary)
{
    ProgramRun run;
    run.RemoveEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    run.SetEnvironmentValue(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    TempDir photos;
    const PdfCheck::ToolResult result = buildAlbum(run, photos);
    ASSERT_TRUE(result.err.contains("libQt6Core.so")) << "no linker's log";
    EXPECT_FALSE(result.err.contains("libsecret-1.so"));
    EXPECT_FALSE(result.err.contains("libgio-2.0.so"));
}

// Fault guarded: every start mapped libtiff, openjpeg, HarfBuzz's
// subsetter and what they bring (seven libraries, a third of the linker's
// symbol lookups) though a build of JPEG files uses none of them. They are loaded when a file first needs them: a TIFF file
// in the same kind of list still builds, with libtiff loaded then.
TEST(StartModesTest, AListBuildLoadsTheLibrariesOfOtherFileKindsOnlyWhenSuchAFileComes)
{
    const char* const rarelyNeeded[] = {"libtiff.so", "libopenjp2.so", "libharfbuzz-subset.so", "libLerc.so"};
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    TempDir photos;
    PdfCheck::ToolResult result = buildAlbum(run, photos);
    ASSERT_TRUE(result.err.contains("libQt6Core.so")) << "no linker's log";
    for (const char* library : rarelyNeeded)
        EXPECT_FALSE(result.err.contains(library)) << library;

    TempDir scans;
    const int uncompressed = 1; // libtiff's COMPRESSION_NONE
    ASSERT_TRUE(ImageFixtures::writeTiff(scans.filePath(QStringLiteral("scan.tif")),
                                         {ImageFixtures::pattern(90, 120, 1)}, uncompressed));
    ASSERT_TRUE(ImageFixtures::writeImage(scans.filePath(QStringLiteral("photo.jpg")),
                                          ImageFixtures::pattern(120, 80, 2), "JPEG"));
    const QString list = writeList(scans, scans.path(), {"scan.tif", "photo.jpg"}, "Scans.pdf");
    result = run.Velmora({QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("libtiff.so"));
    const QString output = scans.filePath(QStringLiteral("Scans.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(output, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(output), 2);
}

TEST(StartModesTest, OneToOneBuildsAPdfBesideEachSourceAndEnds)
{
    ProgramRun run;
    writeUserValues(run);
    TempDir photos;
    const QStringList names = writeImages(photos);
    const QString list = writeList(photos, photos.path() + u'/', names, "ignored.pdf");

    const PdfCheck::ToolResult result =
        run.Velmora({QStringLiteral("VelmoraExt_ShlInvoke_FileList_OneToOne"), list, QStringLiteral("extra")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    expectJpegPdf(photos.filePath(QStringLiteral("a.pdf")), 1);
    expectJpegPdf(photos.filePath(QStringLiteral("sub/b.pdf")), 1);
    expectJpegPdf(photos.filePath(kNonAscii + QStringLiteral(".pdf")), 1);
    EXPECT_FALSE(QFile::exists(photos.filePath(QStringLiteral("ignored.pdf"))));
    expectUserValuesAndNoWindowState(run);
    expectOnlyPdfSettings(run);
}

// Fault guarded: a missing list file ended the program with exit code 0
// and no word.
TEST(StartModesTest, MissingListFileEndsWithAMessageWithoutWritingWindowState)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    for (const QStringList& arguments : {QStringList{"VelmoraExt_ShlInvoke_FileList_AllToOne", "/no/such/list.txt"},
                                         QStringList{"VelmoraExt_ShlInvoke_FileList_OneToOne"}}) {
        const PdfCheck::ToolResult result = run.Run(QStringLiteral(VELMORA_BINARY), arguments);
        EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("does not exist.")) << result.err.toStdString();
    }
    expectNoWindowState(run);
}

// The sheet waits for the user; the program's quit-when-started hook
// answers for them while the sheet is up.
TEST(StartModesTest, SettingsOnlyEndsWithItsSheetAndWritesNoWindowState)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    const PdfCheck::ToolResult result =
        run.Run(QStringLiteral(VELMORA_BINARY), {"VelmoraExt_ShlInvoke_PDFSettings", "more", "args"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    CProfileStore store(run.ProfilePath());
    for (const QString& name : store.Entries(QStringLiteral("Main Frame")))
        EXPECT_FALSE(name.startsWith(QStringLiteral("Position_"))) << name.toStdString();
}

// In-process: every source of the list is gone, the job's check says so,
// and the list run still ends with the user's values back.
TEST(StartModesTest, AllSourcesGoneStillEndsTheListRun)
{
    TempProfile profile;
    TempDir dir;
    CDefaultSettingsHost settings;
    settings.Settings().General.BuildMode = 0;
    settings.Settings().General.DestinationPDFFileNameString = QStringLiteral("Mine");
    CMainFrame frame(AppStartMode::ListAllToOne, &settings);
    const QString list = writeList(dir, dir.filePath(QStringLiteral("gone")), {"x.jpg", "y.jpg"}, "Gone.pdf");
    QStringList messages;
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        messages.append(request.text);
        return MessageReply{MessageResult::Ok, false};
    });
    bool ended = false;
    QObject::connect(&frame.HandOff(), &CBuildHandOff::ListBuildFinished, [&] { ended = true; });

    ASSERT_TRUE(frame.GetRightFileListView()->ShellInvokeBuild(list));
    frame.HandOff().ApplyShellInvokeSettings(frame.GetRightFileListView()->ShellInvokeList(),
                                             AppStartMode::ListAllToOne);
    EXPECT_EQ(settings.CommittedGeneral().BuildMode, 1);
    EXPECT_EQ(settings.CommittedGeneral().DestinationPDFFileNameString, QStringLiteral("Gone"));
    frame.RunCommand(1042);
    CMessageBox::SetResponderForTesting(nullptr);

    EXPECT_TRUE(ended);
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(frame.HandOff().IsBuilding());
    EXPECT_EQ(settings.CommittedGeneral().BuildMode, 0);
    EXPECT_EQ(settings.CommittedGeneral().DestinationPDFFileNameString, QStringLiteral("Mine"));
}
