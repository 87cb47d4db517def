/*
 * Tests of the file commands, from the data they exchange with the desktop up to the menus that
 * start them. The lower tests drive one part directly: clipboard data, paste jobs, the argument
 * list made from an Exec line, the Open With and Properties dialogs. The menu tests run the same
 * work through a whole browser over a temporary folder, where a command id given to RunCommand
 * ends as files on disk, a clipboard entry, a dialog or a signal. Much of this work ends later
 * than the call that starts it, so tests poll with waitUntil before they look at the outcome.
 */
#include "BrowserFixture.h"

#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFileClipboard.h"
#include "browser/CFileManagerActions.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/COpenWithDialog.h"
#include "browser/CPasteJob.h"
#include "browser/CPropertiesDialog.h"
#include "browser/CShellItemModel.h"
#include "controls/dialogs/CMessageBox.h"
#include "HeldPlace.h"
#include "platform/CDesktopApplications.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QStringList entryNames(const QString& folder)
{
    // Hidden and system entries are asked for because the default filter would leave them out, and
    // a leftover with a leading dot would then go unnoticed. Sorting by name gives callers a fixed
    // order to compare with.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(CFileClipboard, WritesAndReadsTheDesktopForms)
{
    // The space and the non-ASCII letter show that paths are percent-encoded from their UTF-8
    // bytes: the space becomes %20 and "ü" becomes %C3%BC. Reading the data back must undo both.
    const QStringList paths{"/tmp/a b.pdf", "/tmp/ü.png"};
    for (bool cut : {false, true}) {
        std::unique_ptr<QMimeData> data(CFileClipboard::MakeMimeData(paths, cut));
        EXPECT_EQ(data->data("x-special/gnome-copied-files"),
                  QByteArray(cut ? "cut" : "copy") + "\nfile:///tmp/a%20b.pdf\nfile:///tmp/%C3%BC.png");
        EXPECT_EQ(data->data("application/x-kde-cutselection"), cut ? "1" : "0");
        EXPECT_EQ(data->urls().size(), 2);
        QStringList read;
        // Starts as the opposite of the expected value, so a Read that left it untouched would
        // fail the comparison below.
        bool readCut = !cut;
        ASSERT_TRUE(CFileClipboard::Read(data.get(), read, readCut));
        EXPECT_EQ(read, paths);
        EXPECT_EQ(readCut, cut);
    }
    // Another program's URI list with the KDE cut marker.
    QMimeData kde;
    // Only the local file can be pasted as a path. The web address is dropped from the result and
    // does not make the whole read fail.
    kde.setUrls({QUrl::fromLocalFile("/tmp/x.pdf"), QUrl("https://example.org/y.pdf")});
    kde.setData("application/x-kde-cutselection", "1");
    QStringList read;
    bool cut = false;
    ASSERT_TRUE(CFileClipboard::Read(&kde, read, cut));
    EXPECT_EQ(read, QStringList({"/tmp/x.pdf"}));
    EXPECT_TRUE(cut);
}

TEST(CPasteJob, NeverOverwritesAndNumbersTakenNames)
{
    BrowserFixture fixture;
    const QString notes = fixture.filePath("notes.txt");
    // The source already lies in the destination folder, so its own name is taken from the start.
    // The number goes before the suffix, and counting goes on past names in use: the first paste
    // takes (2), the next finds that taken as well and gets (3).
    EXPECT_EQ(paste({notes}, fixture.path(), false).Pasted, QStringList({"notes (2).txt"}));
    EXPECT_EQ(paste({notes}, fixture.path(), false).Pasted, QStringList({"notes (3).txt"}));
    // Without a suffix the number simply goes at the end.
    EXPECT_EQ(paste({fixture.filePath("README")}, fixture.path(), false).Pasted, QStringList({"README (2)"}));
    EXPECT_EQ(readFileBytes(fixture.filePath("notes (3).txt")), "notes");
    EXPECT_EQ(readFileBytes(notes), "notes");

    // A folder with a link inside: copied whole, the link as a link.
    const QString target = fixture.filePath("Zeta folder");
    // The link's text is relative to the folder that holds the link, so it points to
    // sub/nested/deep.txt.
    QFile::link("nested/deep.txt", fixture.filePath("sub/relative-link"));
    // The same folder is given twice in one job: the second copy meets the name the first has just
    // taken and must be numbered like any other clash.
    const auto result = paste({fixture.filePath("sub"), fixture.filePath("sub")}, target, false);
    EXPECT_EQ(result.Pasted, QStringList({"sub", "sub (2)"}));
    EXPECT_EQ(readFileBytes(target + "/sub/nested/deep.txt"), "x");
    // symLinkTarget resolves the link's text against the link's own folder. A target inside "sub
    // (2)" therefore shows that the relative text was kept: an absolute link to the source would
    // lead back there, and a followed link would leave a plain file with no target.
    EXPECT_EQ(QFileInfo(target + "/sub (2)/relative-link").symLinkTarget(), target + "/sub (2)/nested/deep.txt");
    // Nothing half-written is left behind.
    for (const QString& name : entryNames(target))
        EXPECT_FALSE(name.contains(".part-")) << name.toStdString();
    for (const QString& name : entryNames(fixture.path()))
        EXPECT_FALSE(name.contains(".part-")) << name.toStdString();
}

TEST(CPasteJob, MovesAndRefusesAFolderIntoItself)
{
    BrowserFixture fixture;
    // The last argument chooses between copying (false) and moving (true).
    const auto moved = paste({fixture.filePath("notes.txt")}, fixture.filePath("sub"), true);
    EXPECT_EQ(moved.Pasted, QStringList({"notes.txt"}));
    EXPECT_FALSE(QFileInfo::exists(fixture.filePath("notes.txt")));
    EXPECT_EQ(readFileBytes(fixture.filePath("sub/notes.txt")), "notes");

    // The destination lies inside the source, so a recursive copy could keep meeting its own
    // output. The job has to report this as a failure of that item and write nothing.
    const auto refused = paste({fixture.filePath("sub")}, fixture.filePath("sub/nested"), false);
    EXPECT_TRUE(refused.Pasted.isEmpty());
    ASSERT_EQ(refused.Failures.size(), 1);
    EXPECT_TRUE(refused.Failures[0].startsWith(fixture.filePath("sub") + ": "));
    EXPECT_EQ(entryNames(fixture.filePath("sub/nested")), QStringList({"deep.txt"}));
}

TEST(CPasteJob, ACancelledPasteLeavesNothing)
{
    BrowserFixture fixture;
    fixture.dir().writeFile("big.bin", QByteArray(8 << 20, 'b'));
    // The job gets a large file (8 << 20 bytes, 8 MiB) and a folder, so both kinds of item are
    // covered.
    CPasteJob job({fixture.filePath("big.bin"), fixture.filePath("sub")}, fixture.filePath("Zeta folder"), false);
    bool done = false;
    QObject::connect(&job, &CPasteJob::finished, [&] { done = true; });
    // Cancelling before Start leaves nothing to timing. Start must honour the earlier request and
    // still emit finished, or the wait below would run out.
    job.Cancel();
    job.Start();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(job.GetResult().Cancelled);
    EXPECT_TRUE(entryNames(fixture.filePath("Zeta folder")).isEmpty());
}

// One Exec line and the arguments it must give for the test's file. An empty list means the line
// is refused as malformed.
struct ExecCase {
    const char* exec;
    QStringList expected;
};

TEST(CDesktopApplications, ExecLinesBecomeArgumentLists)
{
    // The spaces and quotes would split or end an argument if the path were put into the line as
    // text before splitting. It has to stay a single argument.
    const QString file = "/tmp/my file \"quoted\".pdf";
    const ExecCase cases[] = {
        {"viewer %f", {"viewer", file}},
        {"\"/opt/my viewer/bin\" --page 1 %U",
         {"/opt/my viewer/bin", "--page", "1", "file:///tmp/my%20file%20%22quoted%22.pdf"}},
        {"viewer \"a \\\"b\\\" \\\\c\" 100%% %c", {"viewer", "a \"b\" \\c", "100%", "Viewer", file}},
        {"viewer", {"viewer", file}}, // no code: the file goes last
        // Shell syntax is only text: "%f;" is no code of its own, and no shell ever sees the line.
        {"viewer %f; rm -rf ~", {"viewer", ";", "rm", "-rf", "~", file}},
        {"viewer \"unclosed %f", {}},
    };
    for (const ExecCase& c : cases) {
        CDesktopApplications::Application application{"viewer.desktop", "Viewer", QString::fromUtf8(c.exec), {}};
        EXPECT_EQ(CDesktopApplications::CommandLine(application, file), c.expected) << c.exec;
    }
}

// An application entry in a temporary data folder that records its arguments.
class OpenWithTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is named with a space so that the Exec line works only if its quoted program
        // path is read as one word. The script writes each argument on a line of its own to a file
        // beside itself, its own path plus ".out".
        script = data.writeFile("bin/record args.sh",
                                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n");
        // The script is started as a program, so its owner needs the execute permission.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        data.writeFile("applications/recorder.desktop",
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nMimeType=application/pdf;\n"
                                      "Exec=\"%1\" --title \"A \\\\\"quoted\\\\\" title\" %f\n")
                           .arg(script)
                           .toUtf8());
        // This entry takes the same type as the recorder, so only mimeapps.list can decide which
        // of them comes first. The text entry below takes another type and must not be offered for
        // a PDF.
        data.writeFile("applications/other.desktop",
                       "[Desktop Entry]\nType=Application\nName=Other\nMimeType=application/pdf;\nExec=other %f\n");
        data.writeFile("applications/text.desktop",
                       "[Desktop Entry]\nType=Application\nName=Text\nMimeType=text/plain;\nExec=text %f\n");
        data.writeFile("config/mimeapps.list", "[Default Applications]\napplication/pdf=recorder.desktop\n");
    }
    // Must stay declared before the two environment settings, whose initialisers use its path. As
    // members they are all set up before SetUp runs.
    TempDir data;
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    const ScopedEnv configHome{"XDG_CONFIG_HOME", QFile::encodeName(data.filePath("config"))};
    QString script;
};

TEST_F(OpenWithTest, TheDefaultComesFirstAndTheArgumentsArriveIntact)
{
    BrowserFixture fixture;
    const QString pdf = fixture.dir().writeFile("with space's \"quotes\".pdf", "%PDF-1.4");
    std::vector<CDesktopApplications::Application> applications;
    // ForFile gives no value until its list is ready, so it is asked again until it has one. An
    // empty list would count as an answer.
    ASSERT_TRUE(waitUntil([&] {
        const auto found = CDesktopApplications::ForFile(pdf);
        if (found)
            applications = *found;
        return found.has_value();
    }));
    QStringList names;
    for (const auto& application : applications)
        names << application.Name;
    // At least two, not exactly two: only the user's data and config folders are replaced here, so
    // applications installed on the machine may be listed as well.
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names[0], "Recorder");
    EXPECT_TRUE(names.contains("Other"));
    EXPECT_FALSE(names.contains("Text"));

    ASSERT_TRUE(CDesktopApplications::Launch(applications[0], pdf));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(script + ".out").size() > 0; }));
    EXPECT_EQ(QString::fromUtf8(readFileBytes(script + ".out")),
              QStringLiteral("--title\nA \"quoted\" title\n%1\n").arg(pdf));
}

// Fault guarded: Open With listed the desktop's application folders on the
// window's thread, which stood still while their disk was slow, and showed
// nothing at all when the type table had not been read yet.
TEST(OpenWithOnAHeldDisk, TheDialogOpensAtOnceAndFillsWhenTheListComes)
{
    HeldPlace place;
    if (!place.mounted())
        GTEST_SKIP() << place.skipReason().toStdString();
    // The PDF lies outside the held place, so the application lists are what the dialog has to
    // wait for.
    TempDir local;
    const QString pdf = local.writeFile("a.pdf", "%PDF-1.4");
    // Files are made through backed() while the environment names path(), so the test's own
    // preparation does not go through the disk that is about to be held.
    QDir().mkpath(place.backed(QStringLiteral("config")));
    QDir().mkpath(place.backed(QStringLiteral("data/applications")));
    QFile entry(place.backed(QStringLiteral("data/applications/viewer.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nMimeType=application/pdf;\nExec=viewer %f\n");
    entry.close();
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(place.path(QStringLiteral("data"))));
    const ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(place.path(QStringLiteral("config"))));
    // The count of requests so far. The check at the end looks only at those after this mark,
    // leaving out what the preparation caused.
    const int mark = place.disk().count();
    // The hold has to be in place before the dialog is built, or its list could come before the
    // "Loading…" state is looked at.
    ASSERT_TRUE(place.Hold()) << "the disk's place never ran a look";
    COpenWithDialog dialog(pdf);
    // The list is held on the disk until the window's thread answers.
    EXPECT_FALSE(dialog.IsFilled());
    // The single row is a placeholder and no application, so Chosen has to stay null while it
    // shows.
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Loading…"));
    EXPECT_EQ(dialog.Chosen(), nullptr);
    // The result is kept and asserted only after Release, because a failing ASSERT returns at once
    // and would leave the place held.
    const bool filled = waitUntil([&] { return dialog.IsFilled(); });
    place.Release();
    ASSERT_TRUE(filled) << "the list never came";
    EXPECT_GT(place.Answered(), 0) << "no look at the disk was held";
    ASSERT_NE(dialog.Chosen(), nullptr);
    EXPECT_EQ(dialog.Chosen()->Name, QStringLiteral("Viewer"));
    // The toolkit looks for icon themes itself: only the lists are ours.
    for (const RecordingFileSystem::Request& request : place.disk().waitedForBy(::gettid(), mark)) {
        EXPECT_FALSE(request.path.contains(QStringLiteral("applications"))
                     || request.path.contains(QStringLiteral("config")))
            << RecordingFileSystem::describe(request).toStdString();
    }
}

TEST(CPropertiesDialog, ShowsTheEntryAndItsPdfInformation)
{
    DragDropFileItem item;
    BrowserFixture fixture;
    item.FullPath = fixture.filePath("three.pdf");
    item.FileName = "three.pdf";
    item.TypeName = "PDF document";
    // 1536 / 1024 = 1.5, which the dialog shows with two decimals and the exact byte count beside
    // it.
    item.Size = 1536;
    item.PageCountText = "3";
    item.SecurityText = "Unprotected";
    item.Title = BrowserFixture::Title();
    // These three bits give rw- for the owner, r-- for the group and --- for others. They are set
    // before the dialog is made, since it reads them from the file.
    QFile::setPermissions(item.FullPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    CPropertiesDialog dialog(item);
    // The dialog reads facts after it is built, so its values are compared only once FactsRead
    // says it has finished.
    ASSERT_TRUE(waitUntil([&] { return dialog.FactsRead(); }));
    EXPECT_EQ(dialog.Value("Type:"), "PDF document");
    EXPECT_EQ(dialog.Value("Size:"), "1.50 KB (1536 bytes)");
    EXPECT_EQ(dialog.Value("Permissions:"), "rw-r-----");
    EXPECT_EQ(dialog.Value("PDF pages:"), "3");
    EXPECT_EQ(dialog.Value("PDF title:"), BrowserFixture::Title());
    EXPECT_EQ(dialog.Value("Location:"), fixture.path());
}

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser = std::make_unique<CFileBrowser>();
        browser->Navigate(fixture.path());
        // All the conditions are needed: the browser must have stopped looking, the tree selecting
        // and the listing loading, and the folder must be the fixture's. Otherwise the rows the
        // tests look up by name might not be there yet.
        ASSERT_TRUE(waitUntil([&] {
            return !browser->IsLooking() && !browser->Tree()->IsSelecting() && browser->Listing()->IsLoaded()
                   && browser->Listing()->CurrentFolder() == fixture.path();
        }));
    }
    void TearDown() override { browser.reset(); }
    // An empty name when no selected row has the focus, so tests can poll it while a listing is
    // still changing.
    QString focusedName() const
    {
        const int row = browser->List()->FocusedSelectedRow();
        return row < 0 ? QString() : browser->Listing()->Item(row).FileName;
    }
    BrowserFixture fixture;
    // Built from the fixture, so it has to follow it. The browser comes last and is reset in
    // TearDown while both still exist.
    BrowserSandbox sandbox{fixture};
    std::unique_ptr<CFileBrowser> browser;
};

// Separators are kept as "-", so a position in the returned list is also the index of the action
// in the menu.
QStringList texts(const QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

TEST_F(MenuTest, TheListMenuHasTheFileManagerCommandsAtopItsOwn)
{
    browser->List()->SelectRow(browser->Listing()->RowOfName("notes.txt"));
    QMenu menu;
    browser->BuildListMenu(menu);
    const QStringList expected{"Open &With...",
                               "Cu&t",
                               "&Copy",
                               "&Paste",
                               "New &Folder",
                               "P&roperties",
                               "-",
                               "&Open",
                               "Select &all\tCtrl+A",
                               "-",
                               "PDF &settings...\tCtrl+S",
                               "-",
                               "&Build all files to PDF",
                               "&Build selected files to PDF",
                               "-",
                               "F&ile filter options...\tCtrl+I",
                               "-",
                               "Move &up\tCtrl+1",
                               "Move &down\tCtrl+2",
                               "&Remove from list\tCtrl+R",
                               "R&efresh\tF5",
                               "-",
                               "&Delete files\tDel",
                               "&Rename file\tCtrl+N",
                               "-",
                               "&Sort by",
                               "&View as",
                               "R&otation"};
    EXPECT_EQ(texts(menu), expected);
    EXPECT_EQ(menu.actions()[0]->data().toInt(), CFileManagerActions::OpenWith);
    // Index 25 is "&Sort by" in the list above, separators counted. A command added or removed
    // before it shifts this number.
    QMenu* sort = menu.actions()[25]->menu();
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->actions()[0]->isChecked());
    EXPECT_EQ(sort->actions().size(), 11);
}

TEST_F(MenuTest, MainWindowIdsSendTheFileManagerCommands)
{
    browser->List()->SelectRow(browser->Listing()->RowOfName("notes.txt"));
    // RunCommand takes the main window's numbers as well as the CFileManagerActions ids; this test
    // uses both kinds.
    EXPECT_TRUE(browser->RunCommand(32876)); // copy
    QStringList paths;
    bool cut = true;
    ASSERT_TRUE(CFileClipboard::Get(paths, cut));
    EXPECT_EQ(paths, QStringList({fixture.filePath("notes.txt")}));
    EXPECT_FALSE(cut);
    EXPECT_TRUE(browser->RunCommand(CFileManagerActions::Paste));
    // The copy goes back into the folder it came from, so it is numbered, and the pasted file ends
    // up selected with the focus.
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "notes (2).txt"; }));
    EXPECT_TRUE(browser->RunCommand(32800)); // new folder
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "New Folder"; }));
    // Queued before the command because the properties dialog is modal and RunCommand does not
    // return while it is open. The timer fires in the dialog's own event loop and closes it.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    EXPECT_TRUE(browser->RunCommand(32874)); // properties, closed at once
    // An id that nobody knows gives false. The one below is not carried out here but passed on
    // through mainFrameCommand, and that counts as handled.
    EXPECT_FALSE(browser->RunCommand(12345));
    int sent = 0;
    QObject::connect(browser.get(), &CFileBrowser::mainFrameCommand, [&](int id) { sent = id; });
    EXPECT_TRUE(browser->RunCommand(32788));
    EXPECT_EQ(sent, 32788);
}

// Fault guarded: Properties of several selected files showed the current
// row alone.
TEST_F(MenuTest, PropertiesOfSeveralSelectedItemsShowsThemAll)
{
    const std::vector<int> rows{browser->Listing()->RowOfName("notes.txt"), browser->Listing()->RowOfName("README"),
                                browser->Listing()->RowOfName("sub")};
    // The second argument makes notes.txt the current row, the one row that must not stand for the
    // whole selection.
    browser->List()->SelectRows(rows, rows.front());
    QString title;
    QString selected;
    QTimer look;
    // RunCommand blocks in the modal dialog, so this repeating timer looks from inside its event
    // loop. It does nothing until the facts are read, then copies the texts and closes the dialog,
    // which lets RunCommand return. The texts must be taken before the close.
    look.callOnTimeout([&] {
        auto* dialog = qobject_cast<CPropertiesDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->FactsRead())
            return;
        title = dialog->windowTitle();
        selected = dialog->Value("Selected:");
        dialog->close();
    });
    look.start(10);
    EXPECT_TRUE(browser->RunCommand(CFileManagerActions::Properties));
    EXPECT_EQ(title, "Properties of 3 items");
    EXPECT_EQ(selected, "2 files, 1 folder");
}

// Fault guarded: the message of a paste that failed named every item: a
// clipboard of thousands of gone files made a message taller than any screen.
TEST_F(MenuTest, APasteOfManyGoneItemsNamesTheFirstTwentyAndCountsTheRest)
{
    // Five more than the twenty the message names, so the last line has to say "and 5 more."
    constexpr int kGone = 25;
    QStringList gone;
    // Padding to two digits gives gone-00.txt to gone-24.txt. The files are never made, so each
    // paste of one must fail.
    for (int at = 0; at < kGone; ++at)
        gone << fixture.filePath(QStringLiteral("gone-%1.txt").arg(at, 2, 10, QLatin1Char('0')));
    CFileClipboard::Put(gone, false);
    bool finished = false;
    QObject::connect(browser.get(), &CFileBrowser::pasteFinished, [&] { finished = true; });
    EXPECT_TRUE(browser->RunCommand(CFileManagerActions::Paste));
    ASSERT_TRUE(waitUntil([&] { return finished; }, 60000));
    ASSERT_EQ(sandbox.messages.size(), 1);
    const QStringList lines = sandbox.messages.first().split(QLatin1Char('\n'));
    // One heading, twenty named items and one line for the rest make 22. Item n therefore stands
    // on line n + 1 in the loop below.
    ASSERT_EQ(lines.size(), 22) << sandbox.messages.first().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("These items were not pasted:"));
    for (int at = 0; at < 20; ++at) {
        EXPECT_TRUE(lines.at(at + 1).startsWith(gone.at(at) + QStringLiteral(": "))) << lines.at(at + 1).toStdString();
    }
    EXPECT_EQ(lines.last(), QStringLiteral("and 5 more."));
}

TEST_F(MenuTest, TheTreeMenuActsOnTheFolderClicked)
{
    QMenu menu;
    browser->BuildTreeMenu(menu, browser->Tree()->CurrentSourceIndex());
    EXPECT_EQ(texts(menu),
              QStringList({"&Open", "Cu&t", "&Copy", "&Paste", "Move to T&rash", "New &Folder", "P&roperties", "-"}));
    // The volume itself cannot be cut or trashed.
    for (QAction* action : menu.actions()) {
        if (action->data().toInt() == CFileManagerActions::MoveToTrash) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
}

} // namespace
