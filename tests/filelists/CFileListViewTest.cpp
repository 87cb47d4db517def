/*
 * Drives the file list view the way a user would, through key events, menu commands, scripted
 * dialogs and drops, then checks the rows that result. Files are read on a worker, so a test that
 * adds them waits for their records before it looks at rows or selection. Rows are compared as a
 * string of first letters, which shows content and order in one check. Dialogs and real drags
 * block the test inside their own event loop, so whatever acts on them is put on a timer
 * beforehand. Sort state is reset by the shared setup before rows are added, and again by tests
 * that sort.
 */
#include "filelists/CFileListView.h"

#include "controls/dialogs/CStallSafeFileDialog.h"
#include "controls/lists/CSortArrowHeader.h"
#include "EventWait.h"
#include "FileListFixture.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "filelists/CFileDragDrop.h"
#include "filelists/CFileListModel.h"
#include "platform/CBoundedPathQuery.h"
#include "ScriptedPrompts.h"
#include "StalledFileSystem.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

QString rowNames(const CFileListModel& model)
{
    QString names;
    for (int row = 0; row < model.rowCount(); ++row)
        names += model.Item(row).FileName.left(1);
    return names;
}

// Acts on the next modal dialog once it is open; records that one opened.
// Its polls end with it.
class DialogScript
{
public:
    // Must be created before the call that opens the dialog: that call blocks in the dialog's
    // event loop, and only timers started earlier can act inside it.
    explicit DialogScript(std::function<void(QWidget*)> act)
        : m_act(std::move(act))
    {
        // The zero delay does not run the poll here; the first one waits until an event loop runs.
        QTimer::singleShot(0, &m_context, [this] { poll(); });
    }
    bool opened = false;

private:
    void poll()
    {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // Set before the action runs, so it holds even when the action gives up early.
            opened = true;
            m_act(dialog);
            // No further timer is started, so one script handles one dialog; a second dialog needs
            // a second script.
            return;
        }
        // Gives up after 500 polls 10 ms apart, about five seconds of a running event loop. A
        // dialog opened later is left alone.
        if (++m_tries < 500)
            QTimer::singleShot(10, &m_context, [this] { poll(); });
    }
    // Receiver of the timers. Qt drops a pending shot when its receiver is destroyed, so no poll
    // runs on a script that has gone out of scope.
    QObject m_context;
    std::function<void(QWidget*)> m_act;
    int m_tries = 0;
};

// A list of the four fixture files w(ide), t(all), s(quare), i(nfo), the second selected.
struct ListSetup {
    // Declared before the view, so the files exist before the list is built and are removed only
    // after it is destroyed.
    FileListFixture fixture;
    CFileListView view{CFileListConfig::DragDropFileList()};
    // A second top-level widget, which can take key events that the list then never sees.
    QLineEdit elsewhere;

    ListSetup()
    {
        // Done before the rows are added, so they stand in the order they were added, "wtsi",
        // whatever sort was in force before.
        view.Config().SortState->Reset();
        view.resize(800, 300);
        view.show();
        elsewhere.show();
        view.Model()->AddFiles({fixture.filePath("wide.png"), fixture.filePath("tall.jpg"),
                                fixture.filePath("square.bmp"), fixture.filePath("info.pdf")});
        // EXPECT and not ASSERT: a fatal assertion returns from its function with a value, which a
        // constructor cannot do.
        EXPECT_TRUE(waitForRecords(*view.Model()));
        // Has to follow the wait, because the view makes its own selection of the first row when
        // an add's first batch arrives.
        view.SelectRows({1}, 1);
    }
    QString rows() const { return rowNames(*view.Model()); }
};

// One key press and the state expected after it, starting from rows "wtsi" with row 1 selected.
// The name becomes part of the test's name, so it may hold only letters and digits.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* rows;
    // Row numbers after the key has acted, so they count in the new order and not in the old one.
    std::vector<int> selected;
};

class FileListViewKeys : public testing::TestWithParam<KeyCase>
{
};

// Fault guarded: the Ctrl key was a flag set on its press and cleared only
// by a release in the list, so after Ctrl was released in another window a
// plain L cleared the whole list and R removed items.
TEST_P(FileListViewKeys, KeyActsByItsOwnModifiers)
{
    const KeyCase& c = GetParam();
    ListSetup list;
    // The list sees Ctrl go down but not come up, since the release goes to the other widget. The
    // key that follows must be judged by the modifiers in its own event.
    QTest::keyPress(list.view.ListCtrl(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(&list.elsewhere, Qt::Key_Control);
    QTest::keyClick(list.view.ListCtrl(), c.key, c.modifiers);
    EXPECT_EQ(list.rows(), c.rows);
    EXPECT_EQ(list.view.SelectedRows(), c.selected);
    list.view.Config().SortState->Reset();
}

// Traced from "wtsi" with tall selected: Ctrl+W inverts {1} to {0, 2, 3}; Ctrl+R removes tall, and
// the selection stays at row 1, now square; Ctrl+1 moves tall up to row 0 and Ctrl+2 moves it down
// to row 2, the selection going with it. Without Ctrl, a letter only jumps to a row whose name
// starts with it.
INSTANTIATE_TEST_SUITE_P(Keys, FileListViewKeys,
                         testing::Values(KeyCase{"CtrlA", Qt::Key_A, Qt::ControlModifier, "wtsi", {0, 1, 2, 3}},
                                         KeyCase{"CtrlW", Qt::Key_W, Qt::ControlModifier, "wtsi", {0, 2, 3}},
                                         KeyCase{"CtrlR", Qt::Key_R, Qt::ControlModifier, "wsi", {1}},
                                         KeyCase{"CtrlL", Qt::Key_L, Qt::ControlModifier, "", {}},
                                         KeyCase{"Ctrl1", Qt::Key_1, Qt::ControlModifier, "twsi", {0}},
                                         KeyCase{"Ctrl2", Qt::Key_2, Qt::ControlModifier, "wsti", {2}},
                                         KeyCase{"PlainLAfterCtrlElsewhere", Qt::Key_L, Qt::NoModifier, "wtsi", {1}},
                                         KeyCase{"PlainRAfterCtrlElsewhere", Qt::Key_R, Qt::NoModifier, "wtsi", {1}},
                                         KeyCase{"PlainSTypesAhead", Qt::Key_S, Qt::NoModifier, "wtsi", {2}},
                                         KeyCase{"ShiftWTypesAhead", Qt::Key_W, Qt::ShiftModifier, "wtsi", {0}},
                                         KeyCase{"F1DoesNothing", Qt::Key_F1, Qt::NoModifier, "wtsi", {1}}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(CFileListView, RestoreBringsRemovedRowsBackSortedAndFiltered)
{
    ListSetup list;
    // Takes out tall, the selected row, leaving "wsi"; sorting by name then gives "isw".
    QTest::keyClick(list.view.ListCtrl(), Qt::Key_R, Qt::ControlModifier);
    list.view.RunCommand(ListCmd::SortByName);
    EXPECT_EQ(list.rows(), "isw");
    // The restored row must land at its sorted place, between square and wide, and not at the end.
    QTest::keyClick(list.view.ListCtrl(), Qt::Key_F5);
    EXPECT_EQ(list.rows(), "istw");
    QTest::keyClick(list.view.ListCtrl(), Qt::Key_R, Qt::ControlModifier);
    // Ctrl+E restores as F5 does, so the rows come back to the same four in the same order.
    QTest::keyClick(list.view.ListCtrl(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(list.rows(), "istw");
    list.view.Config().SortState->Reset();
}

TEST(CFileListView, ModifiedColumnStartsWideEnoughForItsDates)
{
    ListSetup list;
    const auto& columns = list.view.Config().Columns;
    // The position is looked up in the layout, so the test still finds the dates if the columns
    // are reordered.
    const auto modified = std::find_if(columns.begin(), columns.end(), [](const FileListColumnLayout& layout) {
        return layout.Column == FileListColumn::LastModified;
    });
    ASSERT_NE(modified, columns.end());
    const int column = int(modified - columns.begin());
    QTreeView* table = list.view.ListCtrl();
    for (int row = 0; row < list.view.Model()->rowCount(); ++row) {
        const QString text = list.view.Model()->index(row, column).data().toString();
        // An empty text has no width and would pass the check below without proving anything.
        ASSERT_FALSE(text.isEmpty());
        // The item delegate draws the text inside a focus-frame margin on each side.
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        // The margin counts on both sides: with a column of 130 pixels and a margin of 3, the text
        // may take 124. A wider text would be drawn cut short.
        EXPECT_GE(table->columnWidth(column) - 2 * margin, table->fontMetrics().horizontalAdvance(text))
            << qPrintable(text);
    }
}

TEST(CFileListView, SortArrowFollowsTheColumnAndMenuChecksIt)
{
    ListSetup list;
    // Emits the header's own signal, which is what a user's click on that column would do.
    list.view.Header()->sectionClicked(5);
    EXPECT_EQ(list.view.Header()->GetSortArrow(5), 0);
    list.view.RunCommand(ListCmd::SortByName);
    // -1 means that a column shows no arrow. Column 5 had 0 while it was sorted, and loses it once
    // the sort moves to column 0.
    EXPECT_EQ(list.view.Header()->GetSortArrow(5), -1);
    EXPECT_EQ(list.view.Header()->GetSortArrow(0), 0);
    EXPECT_TRUE(list.view.IsCommandChecked(ListCmd::SortByName));
    EXPECT_FALSE(list.view.IsCommandChecked(ListCmd::SortByLocation));
    list.view.Config().SortState->Reset();
}

// Maps a command's number to whether its menu entry is enabled, with submenus flattened into the
// same map. If a number stood in the menu twice, the entry walked last would win.
std::map<int, bool> menuStates(CFileListView& view)
{
    QMenu menu;
    view.FillContextMenu(menu);
    std::map<int, bool> states;
    // Held in a std::function because the lambda calls itself, which it could not do through an
    // auto variable.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* action : m->actions()) {
            // An entry that opens a submenu is no command itself, so only what is inside it is
            // recorded.
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator())
                states[action->data().toInt()] = action->isEnabled();
        }
    };
    walk(&menu);
    return states;
}

// AllRemoved and Cleared both show no rows but differ in what is kept: removed rows can still be
// restored, cleared ones cannot.
enum class ListState { Empty, ItemsUnselected, Selected, AllRemoved, Cleared };

// The commands not named in enabled are expected to be disabled, so a case checks both sides of
// the rule.
struct MenuCase {
    const char* name;
    ListState state;
    std::vector<int> enabled; // of the commands that depend on the list
};

class FileListViewMenu : public testing::TestWithParam<MenuCase>
{
};

TEST_P(FileListViewMenu, CommandsFollowTheirRules)
{
    using namespace ListCmd;
    const MenuCase& c = GetParam();
    FileListFixture fixture;
    CFileListView view(CFileListConfig::DragDropFileList());
    if (c.state != ListState::Empty) {
        view.Model()->AddFiles({fixture.filePath("wide.png"), fixture.filePath("tall.jpg")});
        ASSERT_TRUE(waitForRecords(*view.Model()));
    }
    // Adding files leaves a row selected, so this state has to be made by clearing the selection.
    if (c.state == ListState::ItemsUnselected)
        view.SelectRows({});
    if (c.state == ListState::AllRemoved) {
        // Remove acts on the selection, so everything is selected first.
        view.RunCommand(SelectAll);
        view.RunCommand(Remove);
    }
    if (c.state == ListState::Cleared)
        view.RunCommand(Clear);
    const std::map<int, bool> states = menuStates(view);
    const std::vector<int> dependent{OpenFile,      OpenLocation, SelectAll, InvertSelection, BuildAll, BuildSelected,
                                     FilterOptions, MoveUp,       MoveDown,  Remove,          Restore,  Clear};
    for (int command : dependent) {
        const bool expected = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
        // Checked first because at() throws for a number that is not in the map; this way the
        // failure names the missing command.
        ASSERT_EQ(states.count(command), 1u) << command;
        EXPECT_EQ(states.at(command), expected) << command;
    }
    // These must stay enabled in whatever state the list is, even when it is empty.
    for (int always : {AddFiles, AddFolders, PdfSettings, SortByName, SortByKeywords, Rotate90})
        EXPECT_TRUE(states.at(always)) << always;
}

// Going from ItemsUnselected to Selected adds exactly five commands: the two that open, the two
// that move, and Remove. BuildSelected is enabled without a selection too. After AllRemoved only
// the filter options and Restore are left, and after Clear none.
INSTANTIATE_TEST_SUITE_P(
    States, FileListViewMenu,
    testing::Values(MenuCase{"Empty", ListState::Empty, {}},
                    MenuCase{"ItemsUnselected",
                             ListState::ItemsUnselected,
                             {ListCmd::SelectAll, ListCmd::InvertSelection, ListCmd::BuildAll, ListCmd::BuildSelected,
                              ListCmd::FilterOptions, ListCmd::Restore, ListCmd::Clear}},
                    MenuCase{"Selected",
                             ListState::Selected,
                             {ListCmd::OpenFile, ListCmd::OpenLocation, ListCmd::SelectAll, ListCmd::InvertSelection,
                              ListCmd::BuildAll, ListCmd::BuildSelected, ListCmd::FilterOptions, ListCmd::MoveUp,
                              ListCmd::MoveDown, ListCmd::Remove, ListCmd::Restore, ListCmd::Clear}},
                    MenuCase{"AllRemoved", ListState::AllRemoved, {ListCmd::FilterOptions, ListCmd::Restore}},
                    MenuCase{"Cleared", ListState::Cleared, {}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

TEST(CFileListView, RotationSubmenuSetsTheSelectedFiles)
{
    ListSetup list;
    // Row 1 is left out between two selected rows, to show that the rotation reaches the selected
    // rows and not the range they span.
    list.view.SelectRows({0, 2}, 0);
    QMenu menu;
    list.view.FillContextMenu(menu);
    QMenu* rotation = menu.findChild<QMenu*>("RotationMenu");
    ASSERT_TRUE(rotation);
    ASSERT_EQ(rotation->actions().size(), 4);
    // The command number is read from the menu entry itself, so this also proves that the third
    // entry carries the number for 180.
    list.view.RunCommand(rotation->actions().at(2)->data().toInt());
    EXPECT_EQ(list.view.Model()->Item(0).RotationText, "180");
    EXPECT_EQ(list.view.Model()->Item(1).RotationText, "0");
    EXPECT_EQ(list.view.Model()->Item(2).RotationText, "180");
}

TEST(CFileListView, AddFilesTakesWhatTheDialogChose)
{
    ListSetup list;
    QStringList filters;
    // Runs inside the key click below, which returns only after the dialog has closed.
    DialogScript script([&](QWidget* widget) {
        auto* dialog = qobject_cast<CStallSafeFileDialog*>(widget);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        dialog->setDirectory(list.fixture.path());
        // Several names are typed the way a file dialog takes them, quoted and separated by a
        // space, and are resolved against the folder set just before.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"plain.pdf\" \"garbage.pdf\"");
        // Called through QDialog, where accept() is public; it is virtual, so an override in the
        // dialog's class still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::keyClick(list.view.ListCtrl(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(script.opened);
    ASSERT_TRUE(waitForRecords(*list.view.Model()));
    EXPECT_EQ(filters.size(), 9);
    // The chosen files follow the four already there, in the order typed. garbage.pdf gets its row
    // whatever its content.
    EXPECT_EQ(list.rows(), "wtsipg");
}

TEST(CFileListView, AddFoldersAddsTheDirectFiles)
{
    FileListFixture fixture;
    // The folder's name ends in a dot, which must survive into the path of the added file.
    const QString dotted = fixture.dir().makeDir("a.");
    // Of these three files only the first is expected: the second is hidden, and the third lies
    // one folder deeper.
    fixture.dir().writeFile("a./one.png", "png");
    fixture.dir().writeFile("a./.two.png", "png");
    fixture.dir().writeFile("a./deeper/three.png", "png");
    CFileListView view(CFileListConfig::DragDropFileList());
    view.show();
    DialogScript script([&](QWidget* widget) {
        auto* dialog = qobject_cast<CStallSafeFileDialog*>(widget);
        ASSERT_TRUE(dialog);
        dialog->setDirectory(fixture.path());
        dialog->selectFile(dotted);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dotted);
        static_cast<QDialog*>(dialog)->accept();
    });
    view.RunCommand(ListCmd::AddFolders);
    EXPECT_TRUE(script.opened);
    // The chosen folder is looked at first, then read.
    ASSERT_TRUE(waitFor([&] { return view.Model()->rowCount() > 0 && !view.Model()->IsAdding(); }));
    ASSERT_EQ(view.Model()->rowCount(), 1);
    EXPECT_EQ(view.Model()->Item(0).FullPath, dotted + "/one.png");
}

QMimeData* uriData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QByteArray list;
    for (const QString& path : paths)
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    data->setData("text/uri-list", list);
    return data;
}

// Plays a drag entering the list and dropping there, without a real drag. True means that both
// events were accepted and the records came in; a refused event ends the check at once, without
// waiting for records.
bool drop(CFileListView& view, const QStringList& paths)
{
    // The events hold only a bare pointer to the data, so it has to live until both have been
    // sent.
    std::unique_ptr<QMimeData> data(uriData(paths));
    // An item view takes its drag events on the viewport, not on its frame.
    QWidget* target = view.ListCtrl()->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    // The records follow the drop: read on a worker, they arrive in batches.
    return enter.isAccepted() && dropped.isAccepted() && waitForRecords(*view.Model());
}

TEST(CFileListView, DropFromOutsideIsAdded)
{
    FileListFixture fixture;
    CFileListView view(CFileListConfig::DragDropFileList());
    view.resize(600, 300);
    view.show();
    EXPECT_TRUE(drop(view, {fixture.filePath("wide.png"), fixture.filePath("sub")}));
    // The "i" is inner.png from the dropped folder sub; the folder itself gets no row.
    EXPECT_EQ(rowNames(*view.Model()), "wi");
}

// Fault guarded: a drag that ended outside every list left the list's
// drag-source flag set, and the next drop from another program was taken
// for the list's own and silently ignored.
TEST(CFileListView, DropFromOutsideAfterADragThatEndedElsewhereIsAdded)
{
    FileListFixture fixture;
    CFileListView view(CFileListConfig::DragDropFileList());
    view.resize(600, 300);
    view.show();
    view.Model()->AddFiles({fixture.filePath("wide.png")});
    ASSERT_TRUE(waitForRecords(*view.Model()));
    view.SetIsDragSource(true); // as a drag to another program, or a cancelled one, leaves it
    EXPECT_TRUE(drop(view, {fixture.filePath("tall.jpg")}));
    EXPECT_EQ(rowNames(*view.Model()), "wt");
}

// A drop is the list's own exactly when the drag started in the list: it
// adds nothing, while the same files from elsewhere are added. A real drag
// runs only on an X server (the offscreen platform ends every drag at once).
TEST(CFileListView, OwnDropDuringARealDragAddsNothing)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    FileListFixture fixture;
    CFileListView view(CFileListConfig::DragDropFileList());
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventWaitMs));
    view.Model()->AddFiles({fixture.filePath("wide.png"), fixture.filePath("tall.jpg")});
    ASSERT_TRUE(waitForRecords(*view.Model()));
    bool droppedDuringDrag = false;
    // StartDrag below blocks until the drag ends, so the drop has to come from a timer that fires
    // inside it.
    QTimer::singleShot(200, &view, [&] {
        droppedDuringDrag = drop(view, {fixture.filePath("wide.png")});
        // Ends the drag; without this nobody would let go of the button and StartDrag would not
        // return.
        QDrag::cancel();
    });
    CFileDragDrop::StartDrag(view.ListCtrl(), {fixture.filePath("wide.png")});
    EXPECT_FALSE(droppedDuringDrag);
    EXPECT_EQ(rowNames(*view.Model()), "wt");
    EXPECT_TRUE(drop(view, {fixture.filePath("wide.png")})); // the drag has ended: now from outside
    // The second "w" is the same file again: a file already listed gets another row.
    EXPECT_EQ(rowNames(*view.Model()), "wtw");
}

// A real drag from another program: a second process starts it, and the X
// server's test extension (xdotool) moves the pointer across to the list
// and lets go. The files are added in the drag's order, and the source
// learns that they were copied.
TEST(CFileListView, DropFromOutsideProgramOnAnXServer)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "scripts/setup installs xdotool";
    FileListFixture fixture;
    // The accent, the space and the # need encoding in a URL; a bare # would cut the path off as a
    // fragment.
    const QString spaced = fixture.dir().writeFile(QStringLiteral("ré sumé #1.png"), "png");
    CFileListView view(CFileListConfig::DragDropFileList());
    // Starts at x 400, clear of the point (100, 160) where the pointer later presses the button.
    view.setGeometry(400, 100, 600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventWaitMs));

    QProcess source;
    source.start(QStringLiteral(VELMORA_DRAG_SOURCE_PROGRAM),
                 {"40", "100", fixture.filePath("tall.jpg"), spaced, fixture.filePath("sub")});
    ASSERT_TRUE(source.waitForStarted());
    QProcess shown; // waits until the source's window is on the screen
    shown.start(xdotool, {"search", "--sync", "--onlyvisible", "--name", "^Drag source$"});
    ASSERT_TRUE(shown.waitForFinished(kProgramHangMs));
    ASSERT_EQ(shown.exitCode(), 0);
    // Given in screen coordinates, because the pointer is moved on the whole screen and not within
    // a widget.
    const QPoint target = view.ListCtrl()->viewport()->mapToGlobal(view.ListCtrl()->viewport()->rect().center());
    // Paced like a hand: the source starts its drag on the press, and each
    // step lets both programs answer the drag's messages.
    QStringList steps;
    // The steps are collected as the arguments of one xdotool call, which runs them in order.
    auto moveTo = [&](int x, int y) {
        steps << "mousemove" << QString::number(x) << QString::number(y) << "sleep"
              << "0.4";
    };
    moveTo(100, 160);
    steps << "mousedown"
          << "1"
          << "sleep"
          << "0.4";
    // A short move with the button held, 40 across and 10 down, sets the drag going before the
    // pointer leaves for the list.
    moveTo(140, 170);
    moveTo(target.x(), target.y());
    moveTo(target.x() + 10, target.y());
    steps << "mouseup"
          << "1";
    QProcess pointer;
    pointer.start(xdotool, steps);
    // QProcess::waitForFinished would block this thread, and the list could then not answer the
    // drag while the pointer moves.
    ASSERT_TRUE(waitFor([&] { return pointer.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(pointer.exitCode(), 0) << pointer.readAllStandardError().constData();
    QByteArray said;
    ASSERT_TRUE(waitFor(
        [&] {
            // Output may arrive in pieces, so it is gathered until the word is there.
            said += source.readAllStandardOutput();
            return said.contains("dropped");
        },
        30000))
        << said.constData();
    EXPECT_TRUE(said.contains("dropped 1")) << said.constData(); // copied
    // The source may learn of the drop before this program has read it.
    EXPECT_TRUE(waitFor([&] { return view.Model()->rowCount() == 3 && !view.Model()->IsAdding(); }, 30000));
    EXPECT_EQ(rowNames(*view.Model()), "tri"); // tall.jpg, the spaced name, sub's inner.png
    EXPECT_EQ(view.Model()->Item(1).FullPath, spaced);
    // The source is ended by force once the checks are done, and waited for so that its QProcess
    // is not destroyed while it still runs.
    source.kill();
    source.waitForFinished();
}

TEST(CDragDropFileListViewForPDFDocInfoFinder, ShowsCopiesIgnoresDropsAndTheDesignsOtherKeys)
{
    FileListFixture fixture;
    CDragDropFileListViewForPDFDocInfoFinder results;
    results.resize(600, 300);
    results.show();
    std::vector<DragDropFileItem> listing(3);
    const char* names[] = {"x.pdf", "y.pdf", "z.pdf"};
    for (int i = 0; i < 3; ++i) {
        listing[size_t(i)].FileName = names[i];
        listing[size_t(i)].FullPath = fixture.filePath(names[i]);
    }
    // The second argument picks records by index and sets their order: {2, 0} shows z.pdf and then
    // x.pdf.
    results.SetItemsFromVector(listing, {2, 0});
    EXPECT_EQ(rowNames(*results.Model()), "zx");
    EXPECT_NE(results.GetDisplayVector().front(), &listing[2]); // a copy, never the listing's record
    // False because the drop is not accepted; the row count below shows that nothing was added
    // either.
    EXPECT_FALSE(drop(results, {fixture.filePath("info.pdf")}));
    EXPECT_EQ(results.Model()->rowCount(), 2);

    // Closes a dialog that should not have opened, so that such a failure is reported and does not
    // leave the test hanging.
    DialogScript noDialog([](QWidget* dialog) { dialog->close(); });
    QSignalSpy settings(&results, &CFileListView::pdfSettingsRequested);
    QSignalSpy activated(&results, &CFileListView::activated);
    for (auto [key, modifiers] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_F5, Qt::NoModifier},
                                                                {Qt::Key_E, Qt::ControlModifier},
                                                                {Qt::Key_F, Qt::ControlModifier},
                                                                {Qt::Key_D, Qt::ControlModifier},
                                                                {Qt::Key_S, Qt::ControlModifier},
                                                                {Qt::Key_I, Qt::ControlModifier}})
        QTest::keyClick(results.ListCtrl(), key, modifiers);
    QTest::mouseClick(results.ListCtrl()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(noDialog.opened);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(rowNames(*results.Model()), "zx");

    // Ctrl+L does work in this list. It empties the list's copies, and the listing they came from
    // keeps its records.
    QTest::keyClick(results.ListCtrl(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(results.Model()->rowCount(), 0);
    EXPECT_EQ(listing[2].FileName, "z.pdf");
}

} // namespace

// Fault guarded: opening a row (Enter, a double click, the menu's Open)
// looked at its path on the GUI thread, which waited for good when the
// row's disk had stopped answering (a network share whose server went
// away, met here by the test's own thread only).
TEST(CFileListView, OpeningARowWhoseDiskDoesNotAnswerIsRefusedWithTheDisksMessage)
{
    // Declared before the file system, so the mount is gone by the time the folder that holds it
    // is removed.
    TempDir mounts;
    const auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.pdf")});
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    CFileListView view(CFileListConfig::DragDropFileList());
    view.show();
    DragDropFileItem record;
    record.FullPath = dead->filePath(QStringLiteral("a.pdf"));
    record.FileName = QStringLiteral("a.pdf");
    // The record is made by hand, because AddFiles would first ask the dead disk about the path
    // and be refused.
    view.Model()->AddCopies({record});
    view.SelectRows({0}, 0);
    QStringList opened;
    // Takes the place of really opening a file and notes the paths it is given; it must not be
    // called at all here.
    view.SetOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    // Has to exist before the commands run, since it collects the messages they lead to.
    const ScriptedPrompts prompts;
    for (int command : {ListCmd::OpenFile, ListCmd::OpenLocation})
        view.RunCommand(command);
    ASSERT_TRUE(waitFor([&] { return prompts.texts().size() == 2; })) << "the refusals were not told";
    // Two equal messages, one for each command. The text names the disk's folder, not the file in
    // it.
    EXPECT_EQ(prompts.texts(), QStringList(2, CBoundedPathQuery::NoAnswerText(dead->path())));
    EXPECT_TRUE(opened.isEmpty());
}
