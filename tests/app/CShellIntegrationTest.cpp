// The file-manager menus installed into a temporary XDG_DATA_HOME, and
// run the way Dolphin and GNOME Files run them.

#include "app/listmode/CShellIntegration.h"
#include "app/frame/CCommandTable.h"
#include "app/frame/CFrameActions.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "controls/dialogs/CMessageBox.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "ProgramRun.h"
#include "ScopedEnv.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The value of a desktop entry's key in a group, string escapes undone.
QString desktopValue(const QString& file, const QString& group, const QString& key)
{
    QFile in(file);
    // The function returns a value, so only EXPECT can be used here; ASSERT needs a void function.
    // After a failed open, readAll gives nothing, and the caller compares an empty string.
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    bool inGroup = false;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Keys such as Name and Exec can occur in several groups, so a key counts only while the
        // last header read is exactly the one asked for. The key is matched together with its "=",
        // which keeps a translated "Name[de]=" from being taken for "Name=".
        if (line.startsWith(u'['))
            inGroup = line == u'[' + group + u']';
        else if (inGroup && line.startsWith(key + u'=')) {
            QString value;
            const QString text = line.mid(key.size() + 1);
            for (int i = 0; i < text.size(); ++i) {
                // A backslash takes the character after it along: "\s" is a space, "\n" a line
                // feed, and another character stands for itself, so "\\" becomes one backslash. An
                // Exec value written as "\\$" leaves here as "\$", and expandExec removes the
                // second backslash. A backslash that ends the value is kept.
                if (text[i] == u'\\' && i + 1 < text.size()) {
                    const QChar next = text[++i];
                    value += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
                } else {
                    value += text[i];
                }
            }
            return value;
        }
    }
    // A missing key and an empty value look the same to the caller, since a null QString compares
    // equal to an empty one.
    return {};
}

// Splits an Exec value into arguments and expands its field codes, as
// the Desktop Entry format describes.
QStringList expandExec(const QString& exec, const QStringList& files)
{
    // "any" remembers that the argument had quotes, so that "" gives an empty argument while a run
    // of spaces gives none. For example, "/a b/x" one -- %F with the files p and q becomes /a b/x,
    // one, --, p, q.
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // A backslash escapes only inside quotes; outside them it is an ordinary character of
            // the argument.
            if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u' ') {
            if (any || !current.isEmpty())
                arguments.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments.append(current);
    QStringList expanded;
    for (const QString& argument : std::as_const(arguments)) {
        // Only an argument that is "%F" as a whole turns into the files, one argument for each, or
        // none for an empty list. The files are put in as they are, so a "%%" in a file's name is
        // not halved as it is in the other arguments.
        if (argument == QStringLiteral("%F"))
            expanded += files;
        else
            expanded.append(QString(argument).replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    return expanded;
}

// Returns bare names, not paths: one caller puts the folder in front, the other runs the script
// with that folder given beside the names. The names cover a space, a letter outside ASCII and a
// plain case, and are not in alphabetical order.
QStringList writeThreeImages(const TempDir& dir, const QString& folder)
{
    dir.makeDir(folder);
    QStringList names{QStringLiteral("one photo.jpg"), QStringLiteral("\u00fcber.jpg"), QStringLiteral("c.jpg")};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(ImageFixtures::writeImage(dir.filePath(folder + u'/' + names[i]), ImageFixtures::pattern(64, 48, i),
                                              "JPEG"));
    return names;
}

// The ASSERT leaves only this helper, not the test that called it. It spares the two checks below
// from running on a file that does not exist.
void expectBuilt(const QString& pdf, int pages)
{
    QString report;
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), pages);
}

class CShellIntegrationTest : public testing::Test
{
protected:
    ProgramRun run;
    // Must stay declared after run, because its initialiser asks run for the folder. Members are
    // destroyed in reverse order, so run is still there when this one goes.
    const ScopedEnv home{"XDG_DATA_HOME", QFile::encodeName(run.DataHome())};
    // velmora-list in a folder whose name needs quoting, beside the program.
    TempDir programs;
    QString listProgram;

    void SetUp() override
    {
        // The space, the dollar sign and the double quotes each mean something to a shell or in an
        // Exec value. If one of them were written unquoted, the menu would start a wrong path.
        const QString folder = programs.makeDir(QStringLiteral("Velmora $apps \"1\""));
        listProgram = folder + QStringLiteral("/velmora-list");
        // A symbolic link gives the program this awkward path without copying it. If the link
        // fails, the fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::link(QStringLiteral(VELMORA_LIST_BINARY), listProgram));
    }
};

} // namespace

TEST_F(CShellIntegrationTest, DolphinServiceMenuBuildsOnePdfFromTheSelection)
{
    const CShellIntegration integration(listProgram);
    ASSERT_TRUE(integration.Install().ok);
    EXPECT_TRUE(CShellIntegration::IsInstalled());
    const QString menu = CShellIntegration::ServiceMenuPath();
    EXPECT_TRUE(QFileInfo(menu).isExecutable());
    // The menu is offered on every type a build accepts, and only on those.
    EXPECT_EQ(desktopValue(menu, QStringLiteral("Desktop Entry"), QStringLiteral("MimeType")),
              QStringLiteral("image/jpeg;image/jp2;image/tiff;image/bmp;image/png;image/gif;application/pdf;"));

    TempDir photos;
    QStringList files;
    for (const QString& name : writeThreeImages(photos, QStringLiteral("Holiday")))
        files.append(photos.filePath(QStringLiteral("Holiday/") + name));
    const QStringList command =
        expandExec(desktopValue(menu, QStringLiteral("Desktop Action velmoraAllToOne"), QStringLiteral("Exec")), files);
    // The names come after "--", so that none is taken as an option.
    ASSERT_EQ(command.size(), 6);
    // The six arguments are the program, the mode, "--" and the three files. The first equals
    // listProgram only if the folder's space, dollar sign and quotes survive both the string
    // escapes and the Exec quoting.
    EXPECT_EQ(command.first(), listProgram);
    EXPECT_EQ(command.at(1), QStringLiteral("all-to-one"));
    EXPECT_EQ(command.at(2), QStringLiteral("--"));

    const PdfCheck::ToolResult result = run.Run(command.first(), command.mid(1));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The single PDF is named after the folder that holds the pictures, and has one page for each
    // of the three.
    expectBuilt(photos.filePath(QStringLiteral("Holiday/Holiday.pdf")), 3);
    EXPECT_TRUE(QDir(run.RuntimeDir()).entryList(QDir::Files).isEmpty()); // no list file left
}

namespace {

// The name becomes the last part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
struct EachFileCase {
    const char* name;
    bool folderSet; // a destination folder set for builds from the file list
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one the base fixture already has.
class GnomeFilesEachFileTest : public CShellIntegrationTest, public testing::WithParamInterface<EachFileCase>
{
protected:
    // The General page's destination of the file list, in the profile the
    // program starts with.
    void setFileListFolder(const QString& folder)
    {
        const QString group = QStringLiteral("Settings/GeneralSettings/GeneralSettings_");
        const QMap<QString, QVariant> values{{group + QStringLiteral("DestinationPDFFilePathOptions"), 1},
                                             {group + QStringLiteral("DestinationPDFFilePathString"), folder}};
        QByteArray text;
        QString reason;
        ASSERT_TRUE(CProfileStore::FormatIniFile(values, text, reason)) << reason.toStdString();
        // Opening a QFile for writing does not create missing folders, so the profile's folder has
        // to be there first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(run.ProfilePath()).path()));
        QFile profile(run.ProfilePath());
        // Comparing with the full size makes a short write fail too. The file is closed when the
        // function returns, so the text is on disk before the test starts the program; the
        // function must therefore be called before the run.
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly) && profile.write(text) == text.size());
    }
};

} // namespace

// The menu item says where the PDF files go: beside each source, or into
// the folder set for builds from the file list, and they go there.
TEST_P(GnomeFilesEachFileTest, BuildsAPdfFromEachNameWhereItsLabelSays)
{
    const CShellIntegration integration(listProgram);
    ASSERT_TRUE(integration.Install().ok);
    // The position in ScriptPaths stands for the one-to-one script here; the check of the file
    // name below fails if the order changes.
    const QString script = CShellIntegration::ScriptPaths().at(1);
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    EXPECT_EQ(QFileInfo(script).fileName(),
              QStringLiteral("Build a PDF from each selected file (beside it, or in the set destination folder)"));
    // The script's file name is its label in GNOME Files, so it has to equal the Name of the
    // matching Dolphin action.
    EXPECT_EQ(desktopValue(CShellIntegration::ServiceMenuPath(), QStringLiteral("Desktop Action velmoraOneToOne"),
                           QStringLiteral("Name")),
              QFileInfo(script).fileName());

    TempDir photos;
    const QString out = photos.makeDir(QStringLiteral("PDF files"));
    if (GetParam().folderSet) {
        // An ASSERT inside the helper returns only from the helper. This wrapper ends the test as
        // well, which would otherwise run with no destination set.
        ASSERT_NO_FATAL_FAILURE(setFileListFolder(out));
    }
    const QStringList names = writeThreeImages(photos, QStringLiteral("Day"));
    // The names are bare, so they can be found only relative to the Day folder, which is passed as
    // the third argument.
    const PdfCheck::ToolResult result = run.Run(script, names, photos.filePath(QStringLiteral("Day")));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString into = GetParam().folderSet ? out : photos.filePath(QStringLiteral("Day"));
    expectBuilt(into + QStringLiteral("/one photo.pdf"), 1);
    expectBuilt(into + QStringLiteral("/\u00fcber.pdf"), 1);
    expectBuilt(into + QStringLiteral("/c.pdf"), 1);
    // Looks in the folder that was not chosen: Day when a destination is set, "PDF files" when
    // none is. A PDF built in both places would pass the three checks above but not this one.
    const QStringList elsewhere = QDir(GetParam().folderSet ? photos.filePath(QStringLiteral("Day")) : out)
                                      .entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(u',').toStdString();
    EXPECT_TRUE(QDir(run.RuntimeDir()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Destinations, GnomeFilesEachFileTest,
                         testing::Values(EachFileCase{"BesideEachSource", false},
                                         EachFileCase{"IntoTheFolderSetForTheFileList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CShellIntegrationTest, DisableRemovesExactlyOurFiles)
{
    const CShellIntegration integration(listProgram);
    ASSERT_TRUE(integration.Install().ok);
    // The foreign files are written after Install, when both folders exist, and lie right beside
    // the installed ones. Removing a whole folder, or every .desktop file in it, would take them
    // too.
    const QString foreignMenu =
        QFileInfo(CShellIntegration::ServiceMenuPath()).path() + QStringLiteral("/other.desktop");
    const QString foreignScript = CShellIntegration::ScriptsFolder() + QStringLiteral("/My own script");
    for (const QString& path : {foreignMenu, foreignScript}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ASSERT_TRUE(integration.Uninstall().ok);
    EXPECT_FALSE(CShellIntegration::IsInstalled());
    for (const QString& path : CShellIntegration::InstalledFiles())
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(foreignMenu));
    EXPECT_TRUE(QFile::exists(foreignScript));
}

// Fault guarded: a script installed under an earlier name stayed beside the
// renamed one, and the file manager offered its item twice.
TEST_F(CShellIntegrationTest, EnableAndDisableTakeAwayTheScriptsOfAnEarlierName)
{
    const CShellIntegration integration(listProgram);
    const QString former = CShellIntegration::ScriptsFolder() + QStringLiteral("/Build a PDF from each selected file");
    // Creates the folder itself because the first call comes before any Install. The file is
    // closed on return, so its whole text is there for the next Install or Uninstall to read.
    auto plant = [&](const QString& path, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(CShellIntegration::ScriptsFolder()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // This is the text the integration itself generates for the mode, so the planted file differs
    // from an installed script only in its name.
    const QByteArray ours = integration.ScriptText(QStringLiteral("one-to-one")).toUtf8();
    plant(former, ours);
    ASSERT_TRUE(integration.Install().ok);
    EXPECT_FALSE(QFile::exists(former)) << "Enable left the earlier name";

    plant(former, ours);
    ASSERT_TRUE(integration.Uninstall().ok);
    EXPECT_FALSE(QFile::exists(former)) << "Disable left the earlier name";

    // The same name with other contents has to survive, so the name alone must not decide what is
    // removed.
    plant(former, "#!/bin/sh\necho mine\n");
    ASSERT_TRUE(integration.Install().ok);
    EXPECT_TRUE(QFile::exists(former)) << "a script of the user's under that name went";
}

// Fault guarded: the outcome was reported as success without looking.
TEST_F(CShellIntegrationTest, UnwritableFolderIsReportedByPathAndLeavesNoTick)
{
    // A file where the service-menu folder should be: no one can create it.
    const QString blocker = QFileInfo(CShellIntegration::ServiceMenuPath()).path();
    // Only the parent is created; a regular file then takes the folder's own name. Unlike
    // permission bits, this stops the folder from being made even when the tests run as root.
    QDir().mkpath(QFileInfo(blocker).path());
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TempProfile profile;
    CMainFrame frame;
    QList<MessageRequest> shown;
    // Answers in place of the dialog, which would otherwise wait for a user, and keeps each
    // request for the checks below. It holds shown by reference, so it must not outlive this test.
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        shown.append(request);
        return MessageReply{MessageResult::Ok, false};
    });
    frame.RunCommand(Cmd::EnableFileManagerMenu);
    // Said once the menus' folder has answered, off the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, kEventWaitMs));
    CMessageBox::SetResponderForTesting(nullptr);

    ASSERT_EQ(shown.size(), 1);
    // The arguments say "enable" and "failed". The path of the blocked folder follows this fixed
    // sentence, hence startsWith and contains rather than equality.
    EXPECT_TRUE(shown[0].text.startsWith(CFrameActions::IntegrationMessage(true, false)));
    EXPECT_TRUE(shown[0].text.contains(blocker)) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Build Settings"));
    // The ticks follow once the folder has been looked at again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Commands().IsChecked(Cmd::DisableFileManagerMenu); }, kEventWaitMs));
    // The two commands work as a pair that shows the state found on disk: after a failed Enable
    // the tick is on Disable.
    EXPECT_FALSE(frame.Commands().IsChecked(Cmd::EnableFileManagerMenu));
}

TEST_F(CShellIntegrationTest, MessagesNameTheFileManager)
{
    // The first argument picks Enable or Disable, the second successful or failed; the two calls
    // cover both values of each.
    EXPECT_EQ(CFrameActions::IntegrationMessage(true, true),
              QStringLiteral("Enable creating PDF from the file manager (Context Menu) successful."));
    EXPECT_EQ(CFrameActions::IntegrationMessage(false, false),
              QStringLiteral("Disable creating PDF from the file manager (Context Menu) failed."));
}
