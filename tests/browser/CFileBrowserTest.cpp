#include "BrowserFixture.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFileClipboard.h"
#include "browser/CFileOperationsJob.h"
#include "browser/CFileOperationsProgress.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "browser/ShellNode.h"
#include "controls/combos/CHistoryCombo.h"
#include "controls/dialogs/CMessageBox.h"
#include "EventSpy.h"
#include "EventWait.h"
#include "filelists/CFileFilterDialog.h"
#include "FolderWatches.h"
#include "ImageFixtures.h"
#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"
#include "ScopedEnv.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

// A browser over the fixture, with scripted answers to its messages.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser = std::make_unique<CFileBrowser>();
        browser->List()->resize(800, 400);
        browser->List()->show();
    }
    void TearDown() override { browser.reset(); }

    CFolderListingModel* listing() const { return browser->Listing(); }
    CExplorerListView* list() const { return browser->List(); }

    // Waits until `path` (or Computer for "") is shown whole.
    bool shows(const QString& path, int timeoutMs = kEventWaitMs)
    {
        return waitUntil(
            [&] {
                return !browser->IsLooking() && !browser->Tree()->IsSelecting() && listing()->IsLoaded()
                       && (path.isEmpty() ? listing()->IsComputer()
                                          : !listing()->IsComputer() && listing()->CurrentFolder() == path);
            },
            timeoutMs);
    }
    void go(const QString& path)
    {
        browser->Navigate(path);
        ASSERT_TRUE(shows(path)) << path.toStdString();
    }
    QString focusedName() const
    {
        const int row = list()->FocusedSelectedRow();
        return row < 0 ? QString() : listing()->Item(row).FileName;
    }
    // Waits until every New Folder, Rename and Move to Trash has ended and
    // told its outcome.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return browser->RunningOperations().empty(); }));
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(list()->CurrentView(), static_cast<Qt::Key>(k), modifiers);
    }

    BrowserFixture fixture;
    BrowserSandbox sandbox{fixture};
    QStringList& messages = sandbox.messages;
    std::deque<MessageResult>& answers = sandbox.answers;
    std::unique_ptr<CFileBrowser> browser;
};

TEST_F(BrowserTest, OpeningAndGoingUpFocusesTheFolderLeft)
{
    go(fixture.path());
    const int sub = listing()->RowOfName("sub");
    list()->SelectRow(sub);
    key(Qt::Key_Return);
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    EXPECT_EQ(focusedName(), "..");
    // Double-clicking a folder opens it too.
    const QModelIndex nested = listing()->index(listing()->RowOfName("nested"), 0);
    list()->DetailsView()->scrollTo(nested);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list(), kEventWaitMs));
    const QRect rect = list()->DetailsView()->visualRect(nested);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list()->DetailsView()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list()->DetailsView()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(shows(fixture.filePath("sub/nested")));
    key(Qt::Key_Backspace);
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "nested"; }));
    // ".." behaves as Backspace.
    browser->OpenRow(0);
    ASSERT_TRUE(shows(fixture.path()));
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "sub"; }));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowserTest, AddressBarRetriesThenCancelsAndAcceptsComputerInAnyCaseAndATrailingSeparator)
{
    go(fixture.path());
    CAddressBar* bar = browser->AddressBar();
    const QString missing = fixture.filePath("missing");
    answers = {MessageResult::Retry, MessageResult::Cancel};
    bar->GetHistoryCombo()->setEditText(missing);
    bar->Go();
    ASSERT_TRUE(waitUntil([&] { return !bar->IsLooking(); }));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Path \"%1\" is not accessible").arg(missing));
    EXPECT_EQ(bar->GetHistoryCombo()->currentText(), missing);
    EXPECT_EQ(listing()->CurrentFolder(), fixture.path());

    for (const char* typed : {"computer", "COMPUTER", "Computer"}) {
        bar->GetHistoryCombo()->setEditText(QString::fromUtf8(typed));
        QTest::keyClick(bar->GetHistoryCombo()->GetEditCtrl(), Qt::Key_Return);
        ASSERT_TRUE(shows(QString())) << typed;
        EXPECT_EQ(bar->GetHistoryCombo()->itemText(0), "Computer");
        go(fixture.path());
    }

    bar->GetHistoryCombo()->setEditText(fixture.filePath("sub") + "/");
    bar->Go();
    ASSERT_TRUE(shows(fixture.filePath("sub")));
    EXPECT_EQ(browser->PendingFolder().value_or("?"), fixture.filePath("sub"));
    EXPECT_EQ(bar->GetHistoryCombo()->itemText(0), fixture.filePath("sub"));
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(BrowserTest, AFolderMadeAfterTheTreeFilledIsReachedFromTheAddressBar)
{
    go(fixture.filePath("sub"));
    QDir(fixture.path()).mkpath("sub/made later");
    browser->AddressBar()->GetHistoryCombo()->setEditText(fixture.filePath("sub/made later"));
    browser->AddressBar()->Go();
    EXPECT_TRUE(shows(fixture.filePath("sub/made later")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowserTest, OnlyThePendingFolderIsListedWhileANavigationIsUnderWay)
{
    go(fixture.path());
    CFolderTreeView* tree = browser->Tree();
    const QModelIndex sub =
        tree->Proxy()->mapFromSource(browser->Model()->ChildNamed(tree->CurrentSourceIndex(), "sub"));
    ASSERT_TRUE(sub.isValid());
    browser->SetPendingFolder(fixture.filePath("Zeta folder"));
    QSignalSpy shown(browser.get(), &CFileBrowser::folderShown);
    tree->setCurrentIndex(sub); // decides at once; what it posts runs next
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(listing()->CurrentFolder(), fixture.path()); // a step on the way: not listed
    // A user's action in the tree ends the navigation: the next selection is listed.
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_TRUE(shows(fixture.filePath("sub")));
}

TEST_F(BrowserTest, CtrlReleasedElsewhereDoesNotStick)
{
    // Fault guarded: a Ctrl flag set by the key-down and cleared only by a
    // key-up the list saw made plain R remove rows and plain N rename.
    go(fixture.path());
    const int rowsBefore = listing()->rowCount();
    list()->SelectRow(1);
    QTest::keyPress(list()->CurrentView(), Qt::Key_Control, Qt::ControlModifier);
    QLineEdit elsewhere;
    QTest::keyRelease(&elsewhere, Qt::Key_Control);
    key(Qt::Key_R);
    EXPECT_EQ(listing()->rowCount(), rowsBefore);
    EXPECT_EQ(focusedName(), "README");
    key(Qt::Key_N);
    EXPECT_EQ(focusedName(), "notes.txt");
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->inherits("QLineEdit") : false, false);
    // With Ctrl really held, W is still type-ahead and A selects everything.
    key(Qt::Key_W, Qt::ControlModifier);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(static_cast<int>(list()->SelectedRows().size()), listing()->rowCount());
}

struct RenameCase {
    const char* what;
    const char* newName;
    bool renamed;
    const char* reason; // what "Can't rename PATH: " ends with
};

TEST_F(BrowserTest, RenameRefusesNamesLeavingTheFolderAndNeverReplaces)
{
    // Fault guarded: "a/b", "." or ".." moved the file elsewhere, and a plain
    // rename replaced an existing file of the new name.
    go(fixture.path());
    const RenameCase cases[] = {{"slash", "sub/moved.txt", false, "The name \"sub/moved.txt\" is not allowed."},
                                {"dot dot", "..", false, "The name \"..\" is not allowed."},
                                {"dot", ".", false, "The name \".\" is not allowed."},
                                {"existing", "README", false, "File exists"},
                                {"fine", "renamed.txt", true, ""}};
    const QByteArray readme = readFileBytes(fixture.filePath("README"));
    for (const RenameCase& c : cases) {
        messages.clear();
        const QString from = QFileInfo::exists(fixture.filePath("notes.txt")) ? "notes.txt" : "renamed.txt";
        browser->RenameRow(listing()->RowOfName(from), QString::fromUtf8(c.newName));
        settle();
        if (c.renamed) {
            EXPECT_TRUE(messages.isEmpty()) << c.what;
            ASSERT_TRUE(waitUntil([&] { return focusedName() == "renamed.txt"; })) << c.what;
            EXPECT_FALSE(QFileInfo::exists(fixture.filePath("notes.txt")));
        } else {
            ASSERT_EQ(messages.size(), 1) << c.what;
            EXPECT_EQ(messages[0], "Can't rename " + fixture.filePath(from) + ": " + c.reason) << c.what;
            EXPECT_EQ(readFileBytes(fixture.filePath(from)), "notes") << c.what;
        }
    }
    EXPECT_EQ(readFileBytes(fixture.filePath("README")), readme);
    EXPECT_FALSE(QFileInfo::exists(fixture.filePath("sub/moved.txt")));
    // The parent row cannot be edited at all.
    EXPECT_FALSE(listing()->flags(listing()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(BrowserTest, RenamingAFolderUpdatesTheTree)
{
    go(fixture.path());
    browser->Tree()->expand(browser->Tree()->currentIndex());
    browser->RenameRow(listing()->RowOfName("Zeta folder"), "Alpha folder");
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "Alpha folder"; }));
    const QModelIndex folder = browser->Tree()->CurrentSourceIndex();
    EXPECT_TRUE(browser->Model()->ChildNamed(folder, "Alpha folder").isValid());
    EXPECT_FALSE(browser->Model()->ChildNamed(folder, "Zeta folder").isValid());
    go(fixture.filePath("Alpha folder"));
}

class TrashTest : public BrowserTest
{
protected:
    TempDir data;
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
};

TEST_F(TrashTest, MovesTheSelectionButNeverTheParentAndReportsWhatStays)
{
    go(fixture.path());
    list()->SelectRow(0);
    answers = {MessageResult::Yes};
    browser->TrashSelection();
    settle();
    EXPECT_TRUE(messages.isEmpty()); // ".." alone: nothing asked, nothing moved
    EXPECT_TRUE(QFileInfo::exists(fixture.path()));

    QItemSelectionModel* selection = list()->SelectionModel();
    for (const char* name : {"..", "notes.txt", "README"})
        selection->select(listing()->index(listing()->RowOfName(name), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QFile::remove(fixture.filePath("README")); // gone before the trash gets it
    answers = {MessageResult::Yes, MessageResult::Ok};
    browser->TrashSelection();
    settle();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Are you sure you want to move these 2 items to the Trash?");
    EXPECT_TRUE(messages[1].contains(fixture.filePath("README") + ": ")) << messages[1].toStdString();
    EXPECT_FALSE(messages[1].contains("notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(fixture.filePath("notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(fixture.path()));
    const QString trash = data.filePath("Trash");
    EXPECT_EQ(readFileBytes(trash + "/files/notes.txt"), "notes");
    const QString info = QString::fromUtf8(readFileBytes(trash + "/info/notes.txt.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nPath=" + QUrl::toPercentEncoding(fixture.filePath("notes.txt"), "/")))
        << info.toStdString();
    EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();
    EXPECT_TRUE(waitUntil([&] { return listing()->RowOfName("notes.txt") < 0; }));
}

TEST_F(TrashTest, ADeclinedQuestionMovesNothing)
{
    go(fixture.path());
    list()->SelectRow(listing()->RowOfName("notes.txt"));
    answers = {MessageResult::No};
    browser->TrashSelection();
    EXPECT_EQ(messages, QStringList({"Are you sure you want to move \"notes.txt\" to the Trash?"}));
    EXPECT_TRUE(QFileInfo::exists(fixture.filePath("notes.txt")));
}

// Many files go to the Trash one by one behind a progress window that
// Escape cancels: what had begun is moved, the rest stays and is named.
// Fault guarded: the whole move was one look through the door that said
// "does not answer" after 3 s and moved everything all the same.
TEST_F(TrashTest, ALongMoveShowsProgressAndStopsOnCancel)
{
    const QString many = fixture.dir().makeDir("many");
    constexpr int kFiles = 200;
    constexpr int kHeldAt = 20; // the step that waits until the user has cancelled
    for (int i = 0; i < kFiles; ++i)
        QFile(QStringLiteral("%1/%2.jpg").arg(many).arg(i, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    go(many);
    std::atomic<int> begun{0};
    std::promise<void> cancelled;
    const std::shared_future<void> goOn = cancelled.get_future().share();
    CFileOperationsJob::SetStepHookForTesting([&begun, goOn](const QString&) {
        if (++begun == kHeldAt)
            goOn.wait();
    });
    key(Qt::Key_A, Qt::ControlModifier);
    answers = {MessageResult::Yes, MessageResult::Ok};
    browser->TrashSelection();
    ASSERT_FALSE(browser->RunningOperations().empty());
    QProgressDialog* progress = browser->RunningOperations().back()->Dialog();
    // Escape while the held step waits: the steps before it are done.
    ASSERT_TRUE(waitUntil([&] { return begun == kHeldAt && progress->isVisible() && progress->value() > 0; }));
    EXPECT_EQ(progress->windowTitle(), "Move to Trash");
    EXPECT_TRUE(progress->labelText().contains(QStringLiteral(" to the Trash (")))
        << progress->labelText().toStdString();
    QTest::keyClick(progress, Qt::Key_Escape);
    cancelled.set_value();
    settle();
    CFileOperationsJob::SetStepHookForTesting({});
    EXPECT_EQ(begun, kHeldAt);
    EXPECT_EQ(QDir(many).entryList(QDir::Files).size(), kFiles - kHeldAt);
    EXPECT_EQ(QDir(data.filePath("Trash/files")).entryList(QDir::Files).size(), kHeldAt);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains("The move to the Trash was cancelled")) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("%1/%2.jpg").arg(many).arg(kFiles - 1))
                || messages[1].contains("more"))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("%1/%2.jpg").arg(many).arg(kHeldAt, 3, 10, QLatin1Char('0'))))
        << messages[1].toStdString();
}

TEST_F(BrowserTest, NewFolderIsNumberedWhenTakenAndStartsItsRename)
{
    go(fixture.filePath("sub"));
    browser->NewFolder();
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "New Folder"; }));
    browser->NewFolder();
    ASSERT_TRUE(waitUntil([&] { return focusedName() == "New Folder (2)"; }));
    EXPECT_TRUE(QFileInfo(fixture.filePath("sub/New Folder (2)")).isDir());
    EXPECT_TRUE(list()->CurrentView()->findChild<QLineEdit*>() != nullptr);
}

// What the user has just named ends selected, also when the list was being
// read again as the name was made (the folder's watch reads it again on
// every change): the act runs as the result of a listing reaches the
// model, after its worker read the folder.
// Fault guarded: the listing that had begun before a rename ended after it
// without the new name, put the selection on "..", and the listing after
// it, which had the name, found nothing left to select.
TEST_F(BrowserTest, WhatIsNamedWhileTheListIsReadAgainEndsSelected)
{
    struct Case {
        const char* what;
        std::function<void(CFileBrowser&)> act;
        const char* selected;
        bool editing;
    };
    const Case cases[] = {
        {"a renamed folder", [](CFileBrowser& b) { b.RenameRow(b.Listing()->RowOfName("Zeta folder"), "made"); },
         "made", false},
        {"a new folder", [](CFileBrowser& b) { b.NewFolder(); }, "New Folder", true},
    };
    go(fixture.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool acted = false;
        const EventSpy spy(browser->Model(), [&](QEvent* event) {
            if (event->type() == QEvent::MetaCall && !std::exchange(acted, true))
                c.act(*browser);
        });
        browser->Model()->MergeFolder(listing()->SourceFolder());
        ASSERT_TRUE(waitUntil([&] { return acted; }));
        ASSERT_TRUE(waitUntil([&] {
            return listing()->IsLoaded() && !browser->Model()->IsListingDue(listing()->SourceFolder())
                   && listing()->RowOfName(c.selected) >= 0;
        }));
        EXPECT_EQ(focusedName().toStdString(), c.selected);
        EXPECT_EQ(list()->SelectedRows().size(), 1U);
        const auto* field = list()->CurrentView()->findChild<QLineEdit*>();
        EXPECT_EQ(field && field->isVisible(), c.editing);
    }
}

TEST_F(BrowserTest, OutsideChangesMergeInKeepingTheUsersOrder)
{
    go(fixture.path());
    list()->SortByColumn(0); // Name descending
    QStringList before;
    for (int row = 0; row < listing()->rowCount(); ++row)
        before << listing()->Item(row).FileName;
    fixture.dir().writeFile("aaa-new.pdf", "x");
    QFile::remove(fixture.filePath("notes.txt"));
    ASSERT_TRUE(waitUntil([&] { return listing()->RowOfName("aaa-new.pdf") >= 0; }));
    ASSERT_TRUE(waitUntil([&] { return listing()->RowOfName("notes.txt") < 0; }));
    before.removeAll("notes.txt");
    before << "aaa-new.pdf"; // appended, not sorted in
    QStringList after;
    for (int row = 0; row < listing()->rowCount(); ++row)
        after << listing()->Item(row).FileName;
    EXPECT_EQ(after, before);
}

// Fault guarded: the shown folder deleted from outside left an empty list
// with no word, and Refresh then went to Computer.
TEST_F(BrowserTest, TheShownFolderDeletedOutsideGivesWayToItsNearestExistingParent)
{
    CAddressBar* bar = browser->AddressBar();
    const auto treeShows = [&](const QString& path) {
        return browser->Model()->Node(browser->Tree()->CurrentSourceIndex())->Item.FullPath == path;
    };
    const QString deeper = fixture.dir().makeDir("gone/deeper");
    for (const char* folder : {"again0/inner", "again400/inner"})
        fixture.dir().makeDir(folder);
    go(deeper);
    ASSERT_TRUE(QDir(fixture.filePath("gone")).removeRecursively());
    ASSERT_TRUE(shows(fixture.path())) << listing()->CurrentFolder().toStdString();
    EXPECT_EQ(bar->GetHistoryCombo()->currentText(), fixture.path());
    EXPECT_TRUE(treeShows(fixture.path()));
    EXPECT_TRUE(waitUntil(
        [&] { return !browser->Model()->ChildNamed(browser->Tree()->CurrentSourceIndex(), "gone").isValid(); }));
    EXPECT_GE(listing()->RowOfName("sub"), 0);

    // Refresh (F5) once the folder has gone, before or after the list has
    // heard of it (and gone to the nearest existing folder).
    for (int heard : {0, 1}) {
        const QString again = fixture.filePath(QStringLiteral("again%1").arg(heard ? 400 : 0));
        go(again + "/inner");
        ASSERT_TRUE(QDir(again).removeRecursively());
        if (heard) {
            ASSERT_TRUE(shows(fixture.path())) << "the list did not hear of it";
        }
        key(Qt::Key_F5);
        ASSERT_TRUE(shows(fixture.path())) << heard;
        EXPECT_EQ(bar->GetHistoryCombo()->currentText(), fixture.path());
        EXPECT_TRUE(treeShows(fixture.path()));
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Fault guarded: a folder that filled with many files while shown came to
// the view in one step, after the GUI thread had compared every entry.
TEST_F(BrowserTest, ArrivalsInAFillingFolderComeInBatches)
{
    const QString folder = fixture.dir().makeDir("filling");
    go(folder);
    int largest = 0;
    int batches = 0;
    QObject::connect(listing(), &QAbstractItemModel::rowsInserted, listing(),
                     [&](const QModelIndex&, int first, int last) {
                         largest = std::max(largest, last - first + 1);
                         ++batches;
                     });
    // Made while the window waits: the watcher then reports them all at once.
    constexpr int kFiles = 12000;
    const QByteArray base = QFile::encodeName(folder);
    for (int i = 0; i < kFiles; ++i)
        ::close(::open(base + "/f" + QByteArray::number(i) + ".jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(waitUntil([&] { return listing()->rowCount() == kFiles + 1; })) << listing()->rowCount();
    // Each batch is one stretch of the GUI thread; the bench measures how long.
    EXPECT_LE(largest, 2048);
    EXPECT_GE(batches, kFiles / 2048);
    // Every name once, after "..".
    QSet<QString> names;
    for (int row = 1; row < listing()->rowCount(); ++row)
        names.insert(listing()->Item(row).FileName);
    EXPECT_EQ(names.size(), kFiles);
}

// Fault guarded: a folder removed and made again under its name was never
// watched again, so files that came into it later stayed out of the view.
TEST_F(BrowserTest, AFolderMadeAgainIsWatchedAgain)
{
    const QString folder = fixture.dir().makeDir("again");
    go(folder);
    go(fixture.path());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return listing()->RowOfName(QStringLiteral("again")) < 0; }));
    ASSERT_TRUE(QDir().mkdir(folder));
    go(folder);
    ASSERT_EQ(listing()->rowCount(), 1);
    fixture.dir().writeFile(QStringLiteral("again/arrived.jpg"), "x");
    EXPECT_TRUE(waitUntil([&] { return listing()->rowCount() == 2; })) << listing()->rowCount();
}

TEST_F(BrowserTest, FilterViewModeAndHistorySurviveARestart)
{
    TempProfile profile;
    browser->LoadState();
    go(fixture.filePath("sub"));
    go(QString());
    go(fixture.filePath("Zeta folder"));
    browser->SetShowPdfOnly(true);
    list()->SetViewMode(CExplorerListView::List);
    QDir(fixture.filePath("Zeta folder")).removeRecursively();
    browser->SaveState();
    profile.reopen();

    CFileBrowser restarted;
    restarted.LoadState();
    EXPECT_EQ(restarted.List()->GetViewMode(), CExplorerListView::List);
    EXPECT_FALSE(restarted.Listing()->Filter().ShowAll());
    EXPECT_TRUE(restarted.Listing()->Filter().ShowsType(CFileTypeFilter::PDF));
    EXPECT_EQ(restarted.FilterDialog()->GetFilterType(), 1);
    CHistoryCombo* history = restarted.AddressBar()->GetHistoryCombo();
    QStringList entries;
    for (int i = 0; i < history->count(); ++i)
        entries << history->itemText(i);
    // The gone folder is dropped; Computer and the existing paths stay, newest first.
    EXPECT_EQ(entries, QStringList({"Computer", fixture.filePath("sub")}));
    EXPECT_EQ(history->currentText(), "Computer");
}

TEST_F(BrowserTest, ViewModesFromStoredCommands)
{
    const std::pair<int, int> cases[] = {{32816, 0}, {32818, 1}, {32819, 1}, {32820, 2},
                                         {32822, 3}, {0, 3},     {1, 3},     {99999, 3}};
    for (const auto& [command, mode] : cases)
        EXPECT_EQ(CExplorerListView::ViewModeFromCommand(command), mode) << command;
}

} // namespace

namespace {

TEST_F(BrowserTest, PathsLongerThanTheOldBuffersAreNeverCut)
{
    // Fault guarded: paths kept in 1,024- and 2,048-character buffers were
    // cut and could name another folder.
    QString deep = fixture.path();
    for (int level = 0; level < 11; ++level)
        deep += "/" + QString(200, QChar('a' + level));
    ASSERT_TRUE(QDir().mkpath(deep));
    fixture.dir().writeFile(deep.mid(fixture.path().size() + 1) + "/inside.pdf", "x");
    ASSERT_GT(deep.size(), 2100);
    go(deep);
    EXPECT_EQ(listing()->CurrentFolder(), deep);
    EXPECT_GE(listing()->RowOfName("inside.pdf"), 0);
    list()->SelectRow(listing()->RowOfName("inside.pdf"));
    browser->CopySelection(false);
    QStringList paths;
    bool cut = true;
    ASSERT_TRUE(CFileClipboard::Get(paths, cut));
    EXPECT_EQ(paths, QStringList({deep + "/inside.pdf"}));
    key(Qt::Key_Backspace);
    EXPECT_TRUE(shows(QFileInfo(deep).path()));
}

TEST_F(BrowserTest, SelectionsLargerThanTheOldTableAreTakenWhole)
{
    // Fault guarded: Delete and the copy verb put the selection into a table
    // of 67,600 entries that a larger selection overran.
    const QString big = fixture.dir().makeDir("big");
    constexpr int kFiles = 68000;
    for (int i = 0; i < kFiles; ++i)
        QFile(QStringLiteral("%1/%2.jpg").arg(big).arg(i)).open(QIODevice::WriteOnly);
    browser->Navigate(big);
    // 68,000 files listed under the sanitizers: on a machine busy with twice
    // as many processes as cores, beside other suites, it took over 3 minutes.
    ASSERT_TRUE(shows(big, 2 * kLargeWorkHangMs));
    key(Qt::Key_A, Qt::ControlModifier);
    browser->CopySelection(false);
    QStringList paths;
    bool cut = true;
    ASSERT_TRUE(CFileClipboard::Get(paths, cut));
    EXPECT_EQ(paths.size(), kFiles);
    EXPECT_FALSE(paths.contains(fixture.path())); // ".." is never taken
    answers = {MessageResult::No};
    browser->TrashSelection();
    // Declined: nothing changes, the selection (".." included) stays whole.
    QApplication::processEvents();
    EXPECT_EQ(browser->List()->SelectedRows().size(), size_t(kFiles + 1));
    EXPECT_EQ(messages,
              QStringList({QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(kFiles)}));
}

} // namespace

namespace {

// What the list and the address bar showed of the listing each time it may
// have changed: its note, or "" when none was shown.
class ShownNotes
{
public:
    explicit ShownNotes(CFileBrowser& browser)
        : m_browser(browser)
    {
        const auto look = [this] { seen << current(); };
        QObject::connect(browser.Listing(), &CFolderListingModel::listingProgressChanged, &m_context, look);
        QObject::connect(browser.Listing(), &QAbstractItemModel::rowsInserted, &m_context, look);
    }
    QStringList current() const { return {m_browser.List()->ProgressNote(), m_browser.AddressBar()->ProgressNote()}; }
    // Whether both showed this note at some time.
    bool showed(const QString& note) const { return seen.contains(QStringList{note, note}); }

    QList<QStringList> seen;

private:
    CFileBrowser& m_browser;
    QObject m_context;
};

} // namespace

// Fault guarded: every folder flashed "Loading…" in the list and the
// address bar while it was listed, however quickly it answered.
TEST_F(BrowserTest, AFolderThatAnswersBeforeTheDelayNeverShowsLoading)
{
    // A delay no listing of a small folder comes near, on a machine however busy.
    listing()->SetLoadingNoteDelayForTesting(10 * kEventWaitMs);
    const QString folder = fixture.dir().makeDir("quick");
    fixture.dir().writeFile(QStringLiteral("quick/a.pdf"), "x");
    ShownNotes notes(*browser);
    go(folder);
    EXPECT_GE(listing()->RowOfName(QStringLiteral("a.pdf")), 0);
    notes.seen << notes.current();
    EXPECT_TRUE(std::all_of(notes.seen.begin(), notes.seen.end(), [](const QStringList& shown) {
        return shown == QStringList{QString(), QString()};
    })) << notes.seen.size();
}

// Fault guarded: a folder whose entries did not come showed as an empty
// folder (only ".."), with nothing to tell it from one that has no files,
// and "Not responding" only when its volume did not answer either. The
// notes take places kept for them: nothing moves when they show.
TEST_F(BrowserTest, AFolderWhoseListingDoesNotComeShowsLoadingThenNotRespondingUntilItComes)
{
    StalledFileSystem stalled(fixture.dir().makeDir(QStringLiteral("stalled")), {QStringLiteral("a.pdf")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    go(fixture.path());
    // The parent's look for subfolders in "stalled" ends first: held, it
    // would be a look that does not answer, and the place would be taken
    // for silent before its own listing was ever asked.
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex entry = browser->Model()->ChildNamed(listing()->SourceFolder(), QStringLiteral("stalled"));
        return entry.isValid() && browser->Model()->Node(entry)->HasSubfolders != ShellNode::Subfolders::Unknown;
    }));
    CAddressBar* bar = browser->AddressBar();
    bar->resize(600, bar->sizeHint().height());
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar, kEventWaitMs));
    const QRect field = bar->GetHistoryCombo()->geometry();
    const QRect rows = list()->CurrentView()->viewport()->geometry();
    ShownNotes notes(*browser);
    stalled.holdListings();
    browser->Navigate(stalled.path());
    ASSERT_TRUE(waitUntil([&] { return notes.showed(QStringLiteral("Not responding")); }))
        << notes.current().join(u'|').toStdString();
    EXPECT_TRUE(notes.showed(QStringLiteral("Loading…")));
    EXPECT_EQ(bar->GetHistoryCombo()->geometry(), field);
    // The parent's rows needed a scroll bar and these do not: the rows'
    // place is what must not move.
    const QRect shownRows = list()->CurrentView()->viewport()->geometry();
    EXPECT_EQ(shownRows.topLeft(), rows.topLeft());
    EXPECT_EQ(shownRows.height(), rows.height());
    EXPECT_EQ(listing()->CurrentFolder(), stalled.path());
    stalled.answerListings();
    ASSERT_TRUE(shows(stalled.path()));
    EXPECT_GE(listing()->RowOfName(QStringLiteral("a.pdf")), 0);
    EXPECT_EQ(notes.current(), (QStringList{QString(), QString()}));
}

namespace {

// The browser beside a disk of the test's own, a passthrough of a folder of
// kFiles files, that may be slow or stop answering for a while.
class ListingDiskTest : public BrowserTest
{
protected:
    static constexpr int kFiles = 10;

    void SetUp() override
    {
        for (int file = 0; file < kFiles; ++file)
            backing.writeFile(fileName(file), "x");
        disk = std::make_unique<RecordingFileSystem>(fixture.dir().makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        // The door's threads made before this thread's own mount do not see it.
        CPlaceGates::Instance().LetIdleWorkersGo();
        BrowserTest::SetUp();
        go(fixture.path());
        // The parent's look for subfolders in "disk" ends first.
        ASSERT_TRUE(waitUntil([&] {
            const QModelIndex entry = browser->Model()->ChildNamed(listing()->SourceFolder(), QStringLiteral("disk"));
            return entry.isValid() && browser->Model()->Node(entry)->HasSubfolders != ShellNode::Subfolders::Unknown;
        }));
    }
    void TearDown() override
    {
        if (disk)
            disk->setAnswering(true);
        BrowserTest::TearDown();
        disk.reset();
    }

    static QString fileName(int file) { return QStringLiteral("file%1.txt").arg(file); }
    bool listsEveryFile() const
    {
        for (int file = 0; file < kFiles; ++file) {
            if (listing()->RowOfName(fileName(file)) < 0)
                return false;
        }
        return true;
    }

    TempDir backing;
    std::unique_ptr<RecordingFileSystem> disk;
};

} // namespace

// Fault guarded: a folder on a slow disk (each answer a quarter of a second
// away) was called "Not responding" once it had listed for the models' own
// bound, though its disk kept answering. It says "Loading…", fills as its
// entries come, and is never called dead.
TEST_F(ListingDiskTest, ASlowDiskListsWithLoadingAndFillsNeverNotResponding)
{
    ShownNotes notes(*browser);
    int rowsWhileLoading = 0;
    QObject context;
    QObject::connect(listing(), &QAbstractItemModel::rowsInserted, &context, [&] {
        if (list()->ProgressNote() == QStringLiteral("Loading…"))
            ++rowsWhileLoading;
    });
    disk->setSlow(250);
    browser->Navigate(disk->path());
    const bool shown = shows(disk->path());
    disk->setSlow(0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(listsEveryFile());
    EXPECT_TRUE(notes.showed(QStringLiteral("Loading…")));
    EXPECT_GT(rowsWhileLoading, 0) << "nothing was shown before the whole folder had come";
    for (const QStringList& seen : std::as_const(notes.seen))
        EXPECT_FALSE(seen.contains(QStringLiteral("Not responding"))) << seen.join(u'|').toStdString();
    EXPECT_EQ(notes.current(), (QStringList{QString(), QString()}));
}

// Fault guarded: a folder whose disk stopped answering was called dead by
// the models' own timers, and stayed so after the disk came back until the
// user pressed F5. It reads "Not responding" by the door's judge, and is
// listed again on its own when its disk answers.
TEST_F(ListingDiskTest, ADeadDiskReadsNotRespondingAndListsAgainWhenItAnswers)
{
    ShownNotes notes(*browser);
    disk->setAnswering(false);
    browser->Navigate(disk->path());
    ASSERT_TRUE(waitUntil([&] { return notes.showed(QStringLiteral("Not responding")); }))
        << notes.current().join(u'|').toStdString();
    EXPECT_EQ(listing()->CurrentFolder(), disk->path());
    EXPECT_FALSE(listsEveryFile());
    disk->setAnswering(true);
    ASSERT_TRUE(shows(disk->path())) << "the folder was not listed again when its disk answered";
    EXPECT_TRUE(listsEveryFile());
    EXPECT_EQ(notes.current(), (QStringList{QString(), QString()}));
}

namespace {

// A home folder that holds a dead mount ("nas", as a network share whose
// server went away) beside a folder of two photos.
class DeadMountBesideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        photos = home.makeDir(QStringLiteral("photos"));
        ASSERT_TRUE(ImageFixtures::writeImage(home.filePath(QStringLiteral("photos/beach.jpg")),
                                              ImageFixtures::pattern(64, 48, 1), "JPEG"));
        ASSERT_TRUE(ImageFixtures::writeImage(home.filePath(QStringLiteral("photos/hill.png")),
                                              ImageFixtures::pattern(48, 64, 2), "PNG"));
        dead = StalledFileSystem::dead(home.makeDir(QStringLiteral("nas")), {QStringLiteral("share/")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
        sandbox = std::make_unique<BrowserSandbox>(home.path());
        browser = std::make_unique<CFileBrowser>();
        browser->List()->resize(800, 400);
        browser->List()->show();
    }
    void TearDown() override
    {
        // The browser goes first, then the mount's waits end with an error.
        browser.reset();
        sandbox.reset();
        dead.reset();
    }

    CFolderListingModel* listing() const { return browser->Listing(); }
    bool listed(const QString& folder) const
    {
        return waitUntil([&] {
            return !browser->Tree()->IsSelecting() && listing()->IsLoaded() && listing()->CurrentFolder() == folder;
        });
    }
    bool notResponding() const { return listing()->ListingProgress() == CFolderListingModel::Progress::NotResponding; }

    TempDir home;
    QString photos;
    std::unique_ptr<StalledFileSystem> dead;
    std::unique_ptr<BrowserSandbox> sandbox;
    std::unique_ptr<CFileBrowser> browser;
};

} // namespace

// Fault guarded: listing the home folder asked the dead mount on its entry
// "nas" about itself, in the listing's own thread, and waited for good: no
// folder below home was ever reached, and "photos" showed nothing at all,
// neither its files nor "Loading…" nor "Not responding".
TEST_F(DeadMountBesideTest, AFolderBesideADeadMountListsAsIfItWereNotThere)
{
    browser->Navigate(photos);
    ASSERT_TRUE(listed(photos)) << "the photos beside the dead mount were never listed";
    EXPECT_GE(listing()->RowOfName(QStringLiteral("beach.jpg")), 0);
    EXPECT_GE(listing()->RowOfName(QStringLiteral("hill.png")), 0);
    EXPECT_FALSE(notResponding());
    EXPECT_EQ(browser->GetAllItemIndexes().size(), 2u) << "a build of all would not take both photos";

    // Home itself lists whole, the dead mount as the folder it is, and is
    // not marked: only a folder that really waits is.
    browser->Navigate(home.path());
    ASSERT_TRUE(listed(home.path())) << "the home folder holding the dead mount was never listed";
    EXPECT_GE(listing()->RowOfName(QStringLiteral("photos")), 0);
    ASSERT_GE(listing()->RowOfName(QStringLiteral("nas")), 0);
    EXPECT_TRUE(listing()->IsFolderRow(listing()->RowOfName(QStringLiteral("nas"))));
    EXPECT_FALSE(notResponding());

    browser->Navigate(dead->path());
    EXPECT_TRUE(waitUntil([&] { return listing()->CurrentFolder() == dead->path() && notResponding(); }))
        << "the dead mount's own folder is not shown as not responding";
}

// Fault guarded: a listing that got no thread said its disk did not
// answer, though the disk was never asked, and stayed so until F5. It is
// a folder still being listed, tried again until a thread can be had.
TEST_F(BrowserTest, AListingThatGetsNoThreadIsListedAgainWithNothingSaidOfItsDisk)
{
    const QString folder = fixture.dir().makeDir(QStringLiteral("later"));
    fixture.dir().writeFile(QStringLiteral("later/a.pdf"), "x");
    go(folder);
    auto looks = std::make_shared<std::atomic<int>>(0);
    CBoundedPathQuery::SetLookWatchForTesting([looks, folder](const QString& path) {
        if (path == folder)
            ++*looks;
    });
    CBoundedCall::FailThreadStartsForTesting(true);
    // The listing is the disk's door's: a worker left idle would serve it.
    CPlaceGates::Instance().LetIdleWorkersGo();
    browser->RefreshAll();
    // Asked again and again (more often than the refresh itself asks): the
    // first tries' answers have come.
    const bool askedAgain = waitUntil([&] { return looks->load() >= 5; });
    const CFolderListingModel::Progress progress = listing()->ListingProgress();
    const bool marked = browser->Model()->data(listing()->SourceFolder(), CShellItemModel::NotRespondingRole).toBool();
    CBoundedCall::FailThreadStartsForTesting(false);
    ASSERT_TRUE(askedAgain) << "a listing without a thread was never tried again";
    EXPECT_NE(progress, CFolderListingModel::Progress::NotResponding);
    EXPECT_FALSE(marked) << "a disk never asked was said not to answer";
    ASSERT_TRUE(shows(folder)) << "the folder was not listed once threads could be had";
    CBoundedPathQuery::SetLookWatchForTesting(nullptr);
    EXPECT_GE(listing()->RowOfName(QStringLiteral("a.pdf")), 0);
}

// Fault guarded: every folder shown or opened in the tree kept its watch
// for the program's life. A folder the tree closes is let go unless the
// list shows it; the one the list shows stays watched.
TEST_F(BrowserTest, AFolderNeitherShownNorOpenInTheTreeIsNoLongerWatched)
{
    const QString first = fixture.dir().makeDir(QStringLiteral("first"));
    const QString second = fixture.dir().makeDir(QStringLiteral("second"));
    const qint64 self = QCoreApplication::applicationPid();
    go(first);
    ASSERT_TRUE(waitUntil([&] { return FolderWatches::Watches(self, first); }));
    const QPersistentModelIndex firstInTree = browser->Tree()->CurrentSourceIndex();
    go(second);
    ASSERT_TRUE(waitUntil([&] { return FolderWatches::Watches(self, second); }));
    EXPECT_TRUE(FolderWatches::Watches(self, first)) << "a folder open in the tree was let go";
    CFolderTreeView* tree = browser->Tree();
    tree->collapse(tree->Proxy()->mapFromSource(firstInTree));
    EXPECT_TRUE(waitUntil([&] { return !FolderWatches::Watches(self, first); })) << "a closed folder stayed watched";
    // The list's folder, its branch of the tree closed, still tells of a change.
    tree->collapse(tree->Proxy()->mapFromSource(firstInTree.parent()));
    fixture.dir().writeFile(QStringLiteral("second/made.pdf"), "x");
    EXPECT_TRUE(waitUntil([&] { return listing()->RowOfName(QStringLiteral("made.pdf")) >= 0; }))
        << "the folder the list shows was let go";
    EXPECT_TRUE(FolderWatches::Watches(self, second));
}
