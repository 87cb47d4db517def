// Journeys through the PDF tools window as a user makes them, from the
// main window: keys go to the widget that has the focus, clicks land at
// widget positions, and on an X server drags run through the real drag
// path, the pointer moved by the server's test extension (xdotool).
// The real drags, and what the window manager keeps of the window, need the
// X server; ctest runs this file there too (velmora_app_tools_journey_xvfb).

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "BrowsedFrame.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "BrowserFixture.h"
#include "EventWait.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "MiniPdf.h"
#include "TempProfile.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"
#include "tools/CPDFDocInfoFinderProgressDialog.h"
#include "tools/CPDFDocInfoSearchDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"
#include "tools/CPDFToolsPDFFileMergerPropertyPage.h"
#include "tools/CPDFToolsPDFFileSplitterPropertyPage.h"
#include "tools/CPDFToolsPDFPageExtractorPropertyPage.h"
#include "tools/CPDFToolsPDFPageRemoverPropertyPage.h"
#include "tools/CPDFToolsPropertySheet.h"
#include "tools/IToolSourceList.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using UserInput::focusWidget;
using UserInput::pressKey;

// A click where the user clicks: below the last row of the list.
void clickInto(CFileListView* list)
{
    QWidget* viewport = list->ListCtrl()->viewport();
    UserInput::click(viewport, Qt::LeftButton, QPoint(viewport->width() / 2, viewport->height() - 4));
}

CFileListView* sourceList(CPDFToolPage* page)
{
    return dynamic_cast<CFileListView*>(page->GetSourceFileListView()->Widget());
}

class ToolsJourney : public testing::Test
{
protected:
    ToolsJourney()
        : sandbox(dir.path())
    {
        MiniPdf::write(dir.filePath(QStringLiteral("alpha.pdf")), {QStringLiteral("Annual report"), {}, {}, {}});
        MiniPdf::write(dir.filePath(QStringLiteral("beta.pdf")), {QStringLiteral("Budget"), {}, {}, {}});
        dir.makeDir(QStringLiteral("inner"));
        MiniPdf::write(dir.filePath(QStringLiteral("inner/gamma.pdf")), {QStringLiteral("Annual plan"), {}, {}, {}});
    }

    void SetUp() override
    {
        frame->setGeometry(10, 40, 700, 640);
        ASSERT_TRUE(UserInput::activate(frame.get()));
        ASSERT_TRUE(browseTo(*frame, dir.path()));
    }

    CPDFToolsPropertySheet* sheet() const { return frame->GetPDFToolsSheet(); }

    // Opens the tools window on a page as the Tools menu does, beside the
    // main window. The window takes the keyboard by itself as it opens.
    void openTools(int command)
    {
        ASSERT_TRUE(frame->RunCommand(command));
        if (sheet()->pos().x() < 720)
            sheet()->move(730, 40);
        ASSERT_TRUE(UserInput::waitForActive(sheet())) << "the tools window did not take the keyboard";
    }

    QList<CPDFToolPage*> toolPages() const
    {
        return {sheet()->GetFileMergerPage(), sheet()->GetFileSplitterPage(), sheet()->GetPageExtractorPage(),
                sheet()->GetPageRemoverPage()};
    }

    CPDFToolsPDFDocInfoFinderAdvancedPropertyPage* finder() const
    {
        return static_cast<CPDFToolsPDFDocInfoFinderAdvancedPropertyPage*>(sheet()->GetDocInfoFinderPage());
    }

    QAbstractItemView* explorerView() const { return frame->GetBrowser()->List()->CurrentView(); }

    // The middle of the named row of the main window's file list.
    QPoint explorerRow(const QString& name) const
    {
        const CFolderListingModel* listing = frame->GetBrowser()->Listing();
        QAbstractItemView* view = explorerView();
        const QModelIndex index = view->model()->index(listing->RowOfName(name), 0);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }

    // Selects the named rows of the main window's file list and drags them,
    // held by the first, onto `target` at `at` (its centre when left out).
    bool dragFiles(const QStringList& names, QWidget* target, QPoint at = QPoint(-1, -1))
    {
        selectNames(*frame, names);
        return UserInput::dragForReal(explorerView()->viewport(), explorerRow(names.front()), target, at);
    }

    // On an X server, a real window manager that has taken the main window
    // over and given it the keyboard again; nothing elsewhere.
    void startWindowManagerOnX()
    {
        if (!WindowManager::unavailable().isEmpty())
            return;
        windowManager.emplace();
        ASSERT_TRUE(windowManager->running());
        ASSERT_TRUE(
            UserInput::waitFor([&] { return WindowManager::stacking().contains(WindowManager::id(frame.get())); }));
        ASSERT_TRUE(UserInput::activate(frame.get()));
    }

    // A letter key as a user presses it: on an X server on its keyboard,
    // so it goes where the server sends it; elsewhere to the focus window.
    static void pressLetter(char letter)
    {
        if (WindowManager::unavailable().isEmpty())
            ASSERT_TRUE(UserInput::pressKeyForReal(QString(QLatin1Char(letter))));
        else
            pressKey(Qt::Key(Qt::Key_A + (letter - 'a')));
    }

    // Fills the finder page to find "annual" in the titles of the test folder's files.
    void fillFinder()
    {
        auto* edit = finder()->findChild<QLineEdit*>(QStringLiteral("FolderEdit"));
        UserInput::click(edit);
        UserInput::typeText(dir.path());
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(UserInput::waitFor([this] { return !finder()->IsAddingFolder(); }));
        ASSERT_EQ(finder()->GetFolderListView()->ListedFolders(), QStringList{dir.path()});
        auto* findWhat = finder()->findChild<QLineEdit*>(QStringLiteral("FindWhat"));
        ASSERT_NE(findWhat, nullptr);
        UserInput::click(findWhat);
        UserInput::typeText(QStringLiteral("annual"));
        auto* field = finder()->findChild<QComboBox*>(QStringLiteral("FieldType"));
        ASSERT_NE(field, nullptr);
        field->setCurrentIndex(1); // "PDF Document Info - Title"
    }

    QPushButton* findButton() const { return finder()->findChild<QPushButton*>(QStringLiteral("Find")); }

    TempProfile profile;
    TempDir dir;
    BrowserSandbox sandbox;
    CDefaultSettingsHost settings;
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>(AppStartMode::Normal, &settings);
    std::optional<WindowManager> windowManager;
};

const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");

const int kToolCommands[] = {Cmd::ToolsMerger, Cmd::ToolsSplitter, Cmd::ToolsPageExtractor, Cmd::ToolsPageRemover};

} // namespace

// Fault guarded: Tab in a tool's list did nothing (only Shift+Tab left it),
// Ctrl+Tab did not turn to the next tab, and the merger and splitter pages
// did not give their lists the focus when they were opened or switched to.
TEST_F(ToolsJourney, TabGoesRoundEveryToolPage)
{
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        openTools(kToolCommands[tab]);
        CPDFToolPage* page = toolPages()[tab];
        CFileListView* list = sourceList(page);
        if (tab < 2) {
            // The window opened has the keyboard, in its list: a Tab goes on from there.
            ASSERT_EQ(focusWidget(), list->ListCtrl()) << "the page's list has the focus";
            pressKey(Qt::Key_Tab);
            EXPECT_EQ(focusWidget()->objectName(), QStringLiteral("addFiles"));
        }
        clickInto(list);
        ASSERT_EQ(focusWidget(), list->ListCtrl());

        pressKey(Qt::Key_Tab);
        QWidget* next = focusWidget();
        ASSERT_NE(next, list->ListCtrl()) << "Tab left the list";
        EXPECT_EQ(next->objectName(), QStringLiteral("addFiles"));
        // On round the window's controls and back into the list.
        QStringList visited;
        for (int presses = 0; presses < 40 && focusWidget() != list->ListCtrl(); ++presses) {
            ASSERT_TRUE(sheet()->isAncestorOf(focusWidget()));
            visited << focusWidget()->objectName();
            pressKey(Qt::Key_Tab);
        }
        EXPECT_EQ(focusWidget(), list->ListCtrl()) << visited.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(visited.contains(QStringLiteral("location")));
        EXPECT_TRUE(visited.contains(QStringLiteral("alwaysOnTop")));

        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(sheet()->Tabs()->currentIndex(), tab + 1) << "Ctrl+Tab turned to the next tab";
        if (tab + 1 < 2) {
            EXPECT_EQ(focusWidget(), sourceList(toolPages()[tab + 1])->ListCtrl());
        }
    }
}

// The finder's two lists let Tab go on too, and switching to the merger
// or splitter tab by a click on the tab puts the focus into its list.
TEST_F(ToolsJourney, TabLeavesTheFindersListsAndAClickedTabFocusesItsList)
{
    // A window mapped again gets the keyboard from a window manager; without
    // one the server may keep it where it was.
    ASSERT_NO_FATAL_FAILURE(startWindowManagerOnX());
    openTools(Cmd::ToolsDocInfoFinder);
    for (CFileListView* list :
         std::initializer_list<CFileListView*>{finder()->GetFolderListView(), finder()->GetFindResultsView()}) {
        clickInto(list);
        ASSERT_EQ(focusWidget(), list->ListCtrl());
        pressKey(Qt::Key_Tab);
        EXPECT_NE(focusWidget(), list->ListCtrl()) << list->objectName().toStdString();
        EXPECT_TRUE(finder()->isAncestorOf(focusWidget()) || focusWidget() == sheet()->Tabs()->tabBar()
                    || sheet()->isAncestorOf(focusWidget()));
    }
    clickInto(finder()->GetFindResultsView());
    pressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet()->Tabs()->currentIndex(), int(CPDFToolsPropertySheet::MergerPage)) << "Ctrl+Tab wraps round";

    QTabBar* tabs = sheet()->Tabs()->tabBar();
    for (int tab : {int(CPDFToolsPropertySheet::PageRemoverPage), int(CPDFToolsPropertySheet::SplitterPage),
                    int(CPDFToolsPropertySheet::DocInfoFinderPage), int(CPDFToolsPropertySheet::MergerPage)}) {
        UserInput::click(tabs, Qt::LeftButton, tabs->tabRect(tab).center());
        ASSERT_EQ(sheet()->Tabs()->currentIndex(), tab);
        if (tab <= int(CPDFToolsPropertySheet::SplitterPage)) {
            EXPECT_EQ(focusWidget(), sourceList(toolPages()[tab])->ListCtrl()) << tab;
        }
    }
    // Opened again on the page it shows, the list has the keyboard back: a
    // letter typed selects the file whose name begins with it.
    CFileListView* merger = sourceList(toolPages()[0]);
    merger->Model()->AddFiles({dir.filePath(QStringLiteral("alpha.pdf")), dir.filePath(QStringLiteral("beta.pdf"))});
    ASSERT_TRUE(UserInput::waitFor([&] { return merger->Model()->rowCount() == 2 && !merger->Model()->IsAdding(); }));
    int beta = -1;
    for (int row = 0; row < 2; ++row) {
        if (merger->Model()->index(row, 0).data().toString().startsWith(QStringLiteral("beta")))
            beta = row;
    }
    ASSERT_GE(beta, 0);
    clickInto(merger);
    pressKey(Qt::Key_Tab);
    ASSERT_NE(focusWidget(), merger->ListCtrl());
    merger->SelectRows({}, -1);
    sheet()->hide();
    openTools(Cmd::ToolsMerger);
    if (WindowManager::unavailable().isEmpty()) {
        ASSERT_TRUE(UserInput::waitForKeyboardOnX(sheet())) << "the server did not give the tools window the keyboard";
    }
    ASSERT_NO_FATAL_FAILURE(pressLetter('b'));
    EXPECT_TRUE(UserInput::waitFor([&] { return merger->SelectedRows() == std::vector<int>{beta}; }))
        << "the typed letter went elsewhere";
}

// Fault guarded: Tab in the main window's lower list went nowhere.
TEST_F(ToolsJourney, TabInTheLowerListGoesOnToTheFileList)
{
    CFileListView* lower = frame->GetDragDropFileListView()->List();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        ASSERT_TRUE(UserInput::activate(frame.get()));
        clickInto(lower);
        ASSERT_EQ(focusWidget(), lower->ListCtrl());
        pressKey(Qt::Key_Tab, modifiers);
        EXPECT_EQ(focusWidget(), explorerView()) << int(modifiers);
    }
}

// Fault guarded: Tab never left the result list of "Search PDF".
TEST_F(ToolsJourney, TabLeavesTheSearchResults)
{
    bool left = false;
    QString focusName;
    CPDFDocInfoSearchDialog::SetShownHookForTesting([&](CPDFDocInfoSearchDialog& dialog) {
        UserInput::waitFor([&] { return QApplication::activeWindow() == &dialog; });
        clickInto(dialog.ResultList());
        if (focusWidget() == dialog.ResultList()->ListCtrl()) {
            pressKey(Qt::Key_Tab);
            left = focusWidget() != dialog.ResultList()->ListCtrl() && dialog.isAncestorOf(focusWidget());
            focusName = focusWidget()->metaObject()->className();
        } else {
            focusName = QStringLiteral("list not focused: %1")
                            .arg(focusWidget() ? focusWidget()->metaObject()->className() : "none");
        }
        dialog.reject();
    });
    ASSERT_TRUE(UserInput::activate(frame.get()));
    UserInput::click(explorerView()->viewport(), Qt::LeftButton, explorerRow(QStringLiteral("alpha.pdf")));
    pressKey(Qt::Key_F, Qt::ControlModifier);
    CPDFDocInfoSearchDialog::SetShownHookForTesting(nullptr);
    EXPECT_TRUE(left) << focusName.toStdString();
}

// The window opens wide enough for its five tab titles: none hides behind
// the scroll arrows.
TEST_F(ToolsJourney, ToolsWindowOpensWithEveryTabTitleInView)
{
    openTools(Cmd::ToolsMerger);
    QTabBar* tabs = sheet()->Tabs()->tabBar();
    ASSERT_EQ(tabs->count(), 5);
    const QRect last = tabs->tabRect(tabs->count() - 1);
    EXPECT_LE(last.right(), tabs->width()) << tabs->width();
    for (int tab = 0; tab < tabs->count(); ++tab)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(tab))) << tab;
}

// The finder folder list's menu says "&Open" and "R&estore folder list",
// and typing a letter finds the path as the list shows it.
TEST_F(ToolsJourney, FinderFolderListMenuAndTypeAhead)
{
    openTools(Cmd::ToolsDocInfoFinder);
    auto* folders = finder()->GetFolderListView();
    auto* edit = finder()->findChild<QLineEdit*>(QStringLiteral("FolderEdit"));
    for (const QString& folder : {dir.path(), dir.filePath(QStringLiteral("inner"))}) {
        UserInput::click(edit);
        edit->clear();
        UserInput::typeText(folder);
        pressKey(Qt::Key_Return);
        EXPECT_EQ(focusWidget(), edit) << "Return in the folder field keeps the focus there";
        ASSERT_TRUE(UserInput::waitFor([this] { return !finder()->IsAddingFolder(); }));
    }
    ASSERT_EQ(folders->ListedFolders(), QStringList({dir.path(), dir.filePath(QStringLiteral("inner"))}));

    QStringList texts;
    QObject::connect(folders, &CFileListView::contextMenuAboutToShow, folders, [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            texts << action->text();
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    UserInput::click(folders->ListCtrl()->viewport(), Qt::RightButton, QPoint(10, 10));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Open"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("R&estore folder list\tF5")));
    EXPECT_FALSE(texts.contains(QStringLiteral("&Open file")));

    // Both rows begin with the same folders; "i" (the inner folder's own
    // name) is no first letter of any path shown, the path's first name is.
    ASSERT_TRUE(UserInput::activate(sheet()));
    clickInto(folders);
    folders->SelectRows({0}, 0);
    ASSERT_EQ(focusWidget(), folders->ListCtrl());
    ASSERT_EQ(folders->FocusedSelectedRow(), 0);
    pressKey(Qt::Key_I);
    EXPECT_EQ(folders->SelectedRows(), std::vector<int>{0}) << "no shown path begins with i";
    const QString firstName = dir.path().section(QLatin1Char('/'), 1, 1);
    ASSERT_TRUE(firstName.at(0).isLetter() && firstName.at(0).toLower() != QLatin1Char('i')) << firstName.toStdString();
    pressKey(Qt::Key(Qt::Key_A + (firstName.at(0).toLower().unicode() - 'a')));
    EXPECT_EQ(folders->SelectedRows(), std::vector<int>{1}) << firstName.toStdString();
}

// Fault guarded: Find with "Always on top" took the flag away and back,
// which made the window anew twice: it blinked, moved and showed the box
// unticked while the search ran, and the window manager let other windows
// over it. It stays as it is, as on the other pages.
TEST_F(ToolsJourney, FindKeepsTheWindowAlwaysOnTop)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_NO_FATAL_FAILURE(startWindowManagerOnX());
    openTools(Cmd::ToolsDocInfoFinder);
    // Clicked once the window stands where it was moved to.
    ASSERT_TRUE(UserInput::waitFor([&] {
        return WindowManager::stacking().contains(WindowManager::id(sheet()))
               && WindowManager::geometry(WindowManager::id(sheet())).topLeft() == sheet()->mapToGlobal(QPoint(0, 0));
    }));
    ASSERT_TRUE(UserInput::clickForReal(sheet()->AlwaysOnTopBox()));
    ASSERT_TRUE(UserInput::waitFor([&] {
        return WindowManager::netWmState(WindowManager::id(sheet())).contains(kAbove);
    })) << WindowManager::property(WindowManager::id(sheet()), QStringLiteral("_NET_WM_STATE")).toStdString()
        << (sheet()->AlwaysOnTopBox()->isChecked() ? " (ticked)" : " (not ticked)");
    ASSERT_TRUE(UserInput::activate(sheet()));
    const quint64 window = WindowManager::id(sheet());
    const QPoint place = sheet()->pos();
    ASSERT_NO_FATAL_FAILURE(fillFinder());

    // Looked at as the progress dialog opens (a find of one folder can end
    // before a timer's first tick) and then while it is open.
    int looks = 0;
    bool aboveThroughout = true, tickedThroughout = true, sameWindow = true;
    const auto look = [&] {
        ++looks;
        aboveThroughout = aboveThroughout && WindowManager::netWmState(window).contains(kAbove);
        tickedThroughout = tickedThroughout && sheet()->AlwaysOnTopBox()->isChecked();
        sameWindow = sameWindow && WindowManager::id(sheet()) == window && sheet()->isVisible();
    };
    CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting([&](CPDFDocInfoFinderProgressDialog&) { look(); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (qobject_cast<CPDFDocInfoFinderProgressDialog*>(QApplication::activeModalWidget()))
            look();
    });
    watch.start(20);
    UserInput::click(findButton());
    const bool ended = UserInput::waitFor([&] { return !finder()->IsFinding(); });
    watch.stop();
    CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting(nullptr);
    ASSERT_TRUE(ended) << "the Find never ended";
    EXPECT_GT(looks, 0) << "no search ran; the window said: " << sandbox.messages.join(u'|').toStdString();
    EXPECT_TRUE(aboveThroughout) << "the window manager let other windows over the tools window";
    EXPECT_TRUE(tickedThroughout);
    EXPECT_TRUE(sameWindow);
    EXPECT_EQ(WindowManager::id(sheet()), window);
    EXPECT_EQ(sheet()->pos(), place);
    EXPECT_TRUE(sheet()->AlwaysOnTopBox()->isChecked());
    EXPECT_TRUE(WindowManager::netWmState(window).contains(kAbove))
        << WindowManager::property(window, QStringLiteral("_NET_WM_STATE")).toStdString();
    EXPECT_EQ(finder()->GetFindResultsView()->Model()->rowCount(), 1); // alpha.pdf
    EXPECT_TRUE(sandbox.messages.contains(CPDFDocInfoFinderProgressDialog::DoneText()));
}

// A result whose file has gone: a double click says why nothing opens.
TEST_F(ToolsJourney, AFoundFileThatHasGoneSaysWhyItDoesNotOpen)
{
    openTools(Cmd::ToolsDocInfoFinder);
    ASSERT_NO_FATAL_FAILURE(fillFinder());
    UserInput::click(findButton());
    ASSERT_TRUE(UserInput::waitFor([&] { return !finder()->IsFinding(); })) << "the Find never ended";
    CFileListView* results = finder()->GetFindResultsView();
    ASSERT_EQ(results->Model()->rowCount(), 1) // alpha.pdf
        << "the window said: " << sandbox.messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("alpha.pdf"))));
    sandbox.messages.clear();
    QTreeView* rows = results->ListCtrl();
    const QPoint first = rows->visualRect(results->Model()->index(0, 0)).center();
    UserInput::click(rows->viewport(), Qt::LeftButton, first);
    UserInput::doubleClick(rows->viewport(), first);
    // The row's file is looked at off the window's thread: the message comes once it answers.
    ASSERT_TRUE(UserInput::waitFor([&] { return !sandbox.messages.empty(); }));
    ASSERT_EQ(sandbox.messages.size(), 1);
    EXPECT_TRUE(sandbox.messages.front().contains(dir.filePath(QStringLiteral("alpha.pdf"))));
    EXPECT_TRUE(sandbox.messages.front().contains(QStringLiteral("no longer there")))
        << sandbox.messages.front().toStdString();
}

// Files dragged from the main window's file list land in each tool's list,
// dropped on the list or anywhere beside it on the page, and in the lower
// list; folders dropped on the finder page go to its folder list.
TEST_F(ToolsJourney, DragFromTheFileListOntoEveryToolPageAndTheLowerList)
{
    if (const QString why = UserInput::realDragUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QStringList pdfs{QStringLiteral("alpha.pdf"), QStringLiteral("beta.pdf")};
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        openTools(kToolCommands[tab]);
        CPDFToolPage* page = toolPages()[tab];
        CFileListModel* rows = sourceList(page)->Model();
        QLabel* beside = nullptr;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Location:"))
                beside = label;
        }
        ASSERT_NE(beside, nullptr);
        ASSERT_TRUE(dragFiles(pdfs, sourceList(page)->ListCtrl()->viewport()));
        EXPECT_TRUE(UserInput::waitFor([&] { return rows->rowCount() == 2 && !rows->IsAdding(); }))
            << rows->rowCount() << " rows after a drop on the list";
        ASSERT_TRUE(dragFiles(pdfs, beside));
        EXPECT_TRUE(UserInput::waitFor([&] { return rows->rowCount() == 4 && !rows->IsAdding(); }))
            << rows->rowCount() << " rows after a drop beside the list";
    }

    // On the finder page a folder goes to the folder list, dropped on the results too.
    openTools(Cmd::ToolsDocInfoFinder);
    ASSERT_TRUE(dragFiles({QStringLiteral("inner")}, finder()->GetFindResultsView()->ListCtrl()->viewport()));
    EXPECT_TRUE(UserInput::waitFor([&] { return finder()->GetFolderListView()->ListedFolders().size() == 1; }));
    EXPECT_EQ(finder()->GetFolderListView()->ListedFolders().value(0), dir.filePath(QStringLiteral("inner")));
    EXPECT_EQ(finder()->GetFindResultsView()->Model()->rowCount(), 0);

    sheet()->hide();
    CFileListView* lower = frame->GetDragDropFileListView()->List();
    ASSERT_TRUE(dragFiles(pdfs, lower->ListCtrl()->viewport()));
    EXPECT_TRUE(UserInput::waitFor([&] { return lower->Model()->rowCount() == 2 && !lower->Model()->IsAdding(); }));
}
