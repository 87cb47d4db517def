// Journeys through the main window with the keyboard and the mouse, each
// input sent where a user's goes: keys to the focused widget after a real
// change of focus, clicks at points of the window, drags with the X
// server's pointer.

#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/lists/CDragDropFileListView.h"
#include "app/lists/CRightFileListView.h"
#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "controls/combos/CHistoryCombo.h"
#include "controls/toolbars/CToolBarEx.h"
#include "DesktopOpenerStandIn.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "ImageFixtures.h"
#include "MainWindowJourney.h"
#include "PdfCheck.h"
#include "platform/ShellNamespace.h"
#include "settings/CPDFSettingsDocumentInfoPropertyPage.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolsPDFFileMergerPropertyPage.h"
#include "tools/CPDFToolsPDFFileSplitterPropertyPage.h"
#include "tools/CPDFToolsPDFPageExtractorPropertyPage.h"
#include "tools/CPDFToolsPDFPageRemoverPropertyPage.h"
#include "tools/CPDFToolsPropertySheet.h"
#include "tools/IToolSourceList.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

namespace {

QToolButton* toolButton(const CMainFrame& frame, int command)
{
    for (CToolBarEx* bar : frame.findChildren<CToolBarEx*>()) {
        if (QToolButton* button = bar->ButtonWidget(command))
            return button;
    }
    return nullptr;
}

// The message box's text, once one is open; the box is then answered with Escape.
struct MessageWatch {
    QString text;
    UserInput::ModalScript script{[this](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box)
            return false;
        text = box->text();
        UserInput::activate(box);
        UserInput::pressKey(Qt::Key_Escape);
        return true;
    }};
};

// The button of a dialog whose text, without its mnemonic, is `text`.
QAbstractButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

// Clicks a button where a user does: a check box or radio button on its
// box, whose label may end well before the widget does.
void press(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    if (button->isCheckable() && !qobject_cast<QPushButton*>(button))
        UserInput::click(button, Qt::LeftButton, QPoint(8, button->height() / 2));
    else
        UserInput::click(button);
}

// The item of a view as its delegate lays it out in its rectangle: whether
// the whole name fits there (wrapped where the view wraps), not cut short.
bool showsWholeName(QAbstractItemView* view, const QModelIndex& index, QString* why)
{
    const QRect rect = view->visualRect(index);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.rect = rect;
    option.showDecorationSelected = true;
    auto* list = qobject_cast<QListView*>(view);
    const bool iconMode = list && list->viewMode() == QListView::IconMode;
    const int smallIcon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(smallIcon, smallIcon);
    option.decorationPosition = iconMode ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
    option.displayAlignment = iconMode ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    if (list && list->wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    auto* tree = qobject_cast<QTreeView*>(view);
    if (tree)
        option.rect.setWidth(tree->columnWidth(0));
    const QSize wanted = view->itemDelegateForIndex(index)->sizeHint(option, index);
    *why = QStringLiteral("%1: wants %2x%3, has %4x%5")
               .arg(index.data().toString())
               .arg(wanted.width())
               .arg(wanted.height())
               .arg(option.rect.width())
               .arg(option.rect.height());
    return wanted.width() <= option.rect.width() && wanted.height() <= option.rect.height();
}

} // namespace

// Return and keypad Enter in the address field open the typed folder; a
// folder that begins a longer one in the history opens as typed once
// Delete has taken the completion off.
// Fault guarded: the keys went to the combo, whose field's key filters
// never saw them: Enter did nothing, and Delete and Backspace were
// completed over again.
TEST_F(MainWindowJourney, TypedAddressOpensWithReturnAndKeypadEnter)
{
    CHistoryCombo* combo = browser().AddressBar()->GetHistoryCombo();
    QLineEdit* field = combo->GetEditCtrl();
    const auto typeAddress = [&](const QString& text) {
        UserInput::click(field);
        UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
        UserInput::typeText(text);
    };
    const QString longer = folder.filePath(QStringLiteral("Photos from the summer trip"));
    typeAddress(longer);
    UserInput::pressKey(Qt::Key_Return);
    ASSERT_TRUE(showing(longer));

    // The history completes the typed text, its tail selected; Delete
    // takes the completion off, and Backspace is not completed again.
    const QString photos = folder.filePath(QStringLiteral("Photos"));
    typeAddress(photos);
    EXPECT_EQ(field->text(), longer);
    EXPECT_EQ(field->selectedText(), longer.mid(photos.size()));
    UserInput::pressKey(Qt::Key_Delete);
    EXPECT_EQ(field->text(), photos);
    UserInput::pressKey(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), photos.chopped(1));
    UserInput::typeText(QStringLiteral("s"));
    UserInput::pressKey(Qt::Key_Delete);
    EXPECT_EQ(field->text(), photos);
    UserInput::pressKey(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(showing(photos));
    EXPECT_EQ(combo->itemText(0), photos);

    typeAddress(folder.path());
    UserInput::pressKey(Qt::Key_Delete);
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(showing(folder.path()));
}

// A path that does not exist: the message names it, Cancel leaves the
// text in the field and the folder shown.
TEST_F(MainWindowJourney, TypedPathThatDoesNotExistSaysSo)
{
    QLineEdit* field = browser().AddressBar()->GetHistoryCombo()->GetEditCtrl();
    const QString missing = folder.filePath(QStringLiteral("no such folder"));
    UserInput::click(field);
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    UserInput::typeText(missing);
    MessageWatch message;
    UserInput::pressKey(Qt::Key_Return);
    ASSERT_TRUE(UserInput::waitFor([&] { return message.script.done(); }));
    EXPECT_EQ(message.text, QStringLiteral("Path \"%1\" is not accessible").arg(missing));
    EXPECT_EQ(field->text(), missing);
    EXPECT_TRUE(showing(folder.path()));
}

// Go with the path of a file opens its folder with the file selected; the
// history holds the folder, not the file.
TEST_F(MainWindowJourney, GoWithAFilesPathSelectsItInItsFolder)
{
    CHistoryCombo* combo = browser().AddressBar()->GetHistoryCombo();
    const QString file = folder.filePath(QStringLiteral("Photos/harbour at dawn.png"));
    UserInput::click(combo->GetEditCtrl());
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    UserInput::typeText(file);
    QToolButton* go = toolButton(window(), Cmd::Go);
    ASSERT_TRUE(go);
    UserInput::click(go, Qt::LeftButton, QPoint(8, go->height() / 2));
    ASSERT_TRUE(showing(folder.filePath(QStringLiteral("Photos"))));
    EXPECT_TRUE(UserInput::waitFor([&] {
        return selectedNames() == QStringList{QStringLiteral("harbour at dawn.png")};
    })) << selectedNames().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(browser().Tree()->CurrentSourceIndex().data(CShellItemModel::PathRole).toString(),
              folder.filePath(QStringLiteral("Photos")));
    EXPECT_EQ(combo->itemText(0), folder.filePath(QStringLiteral("Photos")));
}

// Tab goes from pane to pane round the whole window and comes back.
TEST_F(MainWindowJourney, TabGoesRoundEveryPane)
{
    QWidget* address = browser().AddressBar()->GetHistoryCombo();
    QWidget* tree = browser().Tree();
    QWidget* list = listView();
    QWidget* lower = window().GetDragDropFileListView();
    clickRow(browser().Listing()->Item(0).FileName);
    ASSERT_EQ(UserInput::focusWidget(), list);
    QList<QWidget*> visited;
    for (int press = 0; press < 12 && (visited.isEmpty() || UserInput::focusWidget() != list); ++press) {
        UserInput::pressKey(Qt::Key_Tab);
        visited << UserInput::focusWidget();
    }
    const auto reached = [&](QWidget* pane) {
        return std::any_of(visited.begin(), visited.end(),
                           [&](QWidget* w) { return w && (w == pane || pane->isAncestorOf(w)); });
    };
    QStringList names;
    for (QWidget* w : visited)
        names << (w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName()
                    : QStringLiteral("none"));
    SCOPED_TRACE(names.join(QStringLiteral(", ")).toStdString());
    EXPECT_TRUE(reached(address));
    EXPECT_TRUE(reached(tree));
    EXPECT_TRUE(reached(lower));
    EXPECT_EQ(UserInput::focusWidget(), list) << "Tab did not come back to the file list";
}

// The settings: a page changed with the keyboard, OK, and the value is the
// one the next build takes.
TEST_F(MainWindowJourney, SettingsPageChangedAndOK)
{
    bool answered = false;
    UserInput::ModalScript sheetScript([&](QWidget* window) {
        auto* pages = window->findChild<QListWidget*>(QStringLiteral("pageList"));
        if (!pages)
            return false;
        UserInput::activate(window);
        const QList<QListWidgetItem*> items = pages->findItems(QStringLiteral("Document Info"), Qt::MatchContains);
        if (items.isEmpty())
            return false;
        UserInput::click(pages->viewport(), Qt::LeftButton, pages->visualItemRect(items.first()).center());
        auto* title = window->findChild<QLineEdit*>(QStringLiteral("Title"));
        if (!title || !title->isVisible())
            return false;
        UserInput::click(title);
        UserInput::typeText(QStringLiteral("Harbour journey"));
        UserInput::click(buttonNamed(window, QStringLiteral("OK")));
        answered = true;
        return true;
    });
    QToolButton* settings = toolButton(window(), Cmd::Settings);
    ASSERT_TRUE(settings);
    UserInput::click(settings);
    ASSERT_TRUE(UserInput::waitFor([&] { return answered && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(sheet().GetDocumentInfoPropertyPage()->Committed().Title, QStringLiteral("Harbour journey"));
}

// Photos picked with clicks and Ctrl+clicks, built all to one as the
// settings say; the PDF is read back by qpdf and poppler, and the
// selection is still there when the list shows the new file.
TEST_F(MainWindowJourney, SelectedPhotosBuiltAllToOne)
{
    // All to One, named "journey", beside the sources.
    UserInput::ModalScript sheetScript([&](QWidget* window) {
        QAbstractButton* allToOne =
            buttonNamed(window, QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
        QAbstractButton* setName = buttonNamed(window, QStringLiteral("Set destination PDF file name:"));
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("DestinationPDFFileNameString"));
        if (!allToOne || !setName || !name)
            return false;
        UserInput::activate(window);
        press(allToOne);
        press(setName);
        UserInput::click(name);
        UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
        UserInput::typeText(QStringLiteral("journey"));
        UserInput::click(buttonNamed(window, QStringLiteral("OK")));
        return true;
    });
    UserInput::click(toolButton(window(), Cmd::Settings));
    ASSERT_TRUE(UserInput::waitFor([&] { return sheetScript.done() && !QApplication::activeModalWidget(); }));

    const QString photos = folder.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(openByAddress(photos));
    clickRow(QStringLiteral("beach.jpg"));
    clickRow(QStringLiteral("harbour at dawn.png"), Qt::ControlModifier);
    clickRow(QStringLiteral("a holiday photo with a long name.jpg"), Qt::ControlModifier);
    const QStringList picked = selectedNames();
    ASSERT_EQ(picked.size(), 3);

    // The job's closing message is answered with Return.
    QString closing;
    UserInput::ModalScript finished([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box)
            return false;
        closing = box->text();
        UserInput::activate(box);
        UserInput::pressKey(Qt::Key_Return);
        return true;
    });
    chooseFromMenuBar(QStringLiteral("&Build"), QStringLiteral("Build &selected files to PDF"));
    ASSERT_TRUE(UserInput::waitFor([&] { return finished.done(); }, 120000));
    const QString pdf = folder.filePath(QStringLiteral("Photos/journey.pdf"));
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString() << closing.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 3);
    EXPECT_EQ(PdfCheck::images(pdf).size(), 3);

    // The list shows the new file and keeps the picked photos selected.
    ASSERT_TRUE(UserInput::waitFor([&] { return browser().Listing()->RowOfName(QStringLiteral("journey.pdf")) >= 0; }));
    UserInput::waitFor([&] { return browser().Listing()->IsLoaded(); });
    EXPECT_EQ(selectedNames(), picked);
}

// Each view mode shows the names whole (wrapped where the view wraps),
// in a folder whose first row is "..".
// Fault guarded: the rows took the size of "..", and every name was cut
// to a letter or three.
TEST_F(MainWindowJourney, EachViewModeShowsWholeNames)
{
    const QString photos = folder.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(openByAddress(photos));
    for (const char* mode : {"&Tiles", "S&mall icons", "&List", "&Details"}) {
        chooseFromDropDown(Cmd::Views, QString::fromLatin1(mode));
        QAbstractItemView* view = listView();
        ASSERT_TRUE(UserInput::waitFor([&] { return view->isVisible(); }));
        QApplication::processEvents();
        const CFolderListingModel* listing = browser().Listing();
        for (int row = 0; row < listing->rowCount(); ++row) {
            QString why;
            EXPECT_TRUE(showsWholeName(view, listing->index(row, 0), &why)) << mode << ": " << why.toStdString();
        }
    }
}

// A right click in the folder tree offers the folder's menu and leaves
// the selection and the list as they were.
TEST_F(MainWindowJourney, RightClickInTheTreeSelectsNothing)
{
    CFolderTreeView* tree = browser().Tree();
    const QModelIndex current = tree->currentIndex();
    const QModelIndex empty = tree->Proxy()->mapFromSource(
        browser().Model()->ChildNamed(tree->CurrentSourceIndex(), QStringLiteral("empty")));
    ASSERT_TRUE(empty.isValid());
    tree->scrollTo(empty);
    bool menuShown = false;
    UserInput::ModalScript closeMenu([&](QWidget* window) {
        if (!qobject_cast<QMenu*>(window))
            return false;
        menuShown = true;
        UserInput::pressKey(Qt::Key_Escape);
        return true;
    });
    UserInput::click(tree->viewport(), Qt::RightButton, tree->visualRect(empty).center());
    ASSERT_TRUE(UserInput::waitFor([&] { return menuShown && !QApplication::activePopupWidget(); }));
    EXPECT_EQ(tree->currentIndex(), current);
    EXPECT_TRUE(showing(folder.path()));
}

// A folder without subfolders shows no expand arrow before anyone opens
// it; one with subfolders does.
TEST_F(MainWindowJourney, EmptyFoldersShowNoExpandArrow)
{
    CFolderTreeView* tree = browser().Tree();
    const QModelIndex home = tree->CurrentSourceIndex();
    const auto arrow = [&](const QString& name) {
        return tree->model()->hasChildren(tree->Proxy()->mapFromSource(browser().Model()->ChildNamed(home, name)));
    };
    EXPECT_TRUE(
        UserInput::waitFor([&] { return !arrow(QStringLiteral("empty")) && !arrow(QStringLiteral("Photos")); }));
    EXPECT_TRUE(arrow(QStringLiteral("deep")));
}

// At 800x600, after the window was large, the tree shows the name of a
// deep current folder.
// Faults guarded: the tree cut deep names to nothing, and the status bar
// kept the width of the large window as its least.
TEST_F(MainWindowJourney, DeepFolderNameVisibleAt800x600)
{
    // Made large first: the window must still become small again.
    window().showNormal();
    window().resize(1500, 950);
    ASSERT_TRUE(UserInput::waitFor([&] { return window().width() == 1500; })) << window().width();
    window().resize(800, 600);
    ASSERT_TRUE(UserInput::waitFor([&] { return window().size() == QSize(800, 600); }))
        << window().width() << "x" << window().height();
    ASSERT_TRUE(openByAddress(folder.deepFolder()));
    CFolderTreeView* tree = browser().Tree();
    QApplication::processEvents();
    const QModelIndex current = tree->currentIndex();
    const QRect rect = tree->visualRect(current);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    const int wanted = tree->itemDelegateForIndex(current)->sizeHint(option, current).width();
    EXPECT_GE(rect.left(), 0);
    EXPECT_GE(rect.width(), wanted) << "the name is cut";
    EXPECT_LE(rect.left() + wanted, tree->viewport()->width()) << "the name is out of sight";
}

// With automatic filtering off, the Filter button shows what a build takes:
// the ticked types (and the folders), and ends on the first row, focused
// and selected.
// Faults guarded: the button refreshed the list and filtered the rows of
// the listing it had just thrown away, so every file stayed listed; the
// refresh then selected again the file selected before.
TEST_F(MainWindowJourney, FilterButtonShowsTheTickedTypes)
{
    const QString photos = folder.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(openByAddress(photos));
    const int everything = browser().Listing()->rowCount();

    UserInput::ModalScript filterOptions([&](QWidget* dialog) {
        QAbstractButton* apply = buttonNamed(dialog, QStringLiteral("Apply file filtering criteria"));
        QAbstractButton* jpg = buttonNamed(dialog, QStringLiteral("Show *.jpg"));
        QAbstractButton* automatic = buttonNamed(dialog, QStringLiteral("Apply file filtering criteria automatically"));
        if (!apply || !jpg || !automatic)
            return false;
        UserInput::activate(dialog);
        press(apply);
        press(jpg);
        if (automatic->isChecked())
            press(automatic);
        press(buttonNamed(dialog, QStringLiteral("Ok")));
        return true;
    });
    chooseFromMenuBar(QStringLiteral("&File"), QStringLiteral("&Filter options..."));
    ASSERT_TRUE(UserInput::waitFor([&] { return filterOptions.done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(showing(photos));
    EXPECT_EQ(browser().Listing()->rowCount(), everything); // not filtered by itself

    clickRow(QStringLiteral("beach.jpg"));
    ASSERT_EQ(selectedNames(), QStringList{QStringLiteral("beach.jpg")});
    QToolButton* filter = toolButton(window(), Cmd::Filter);
    ASSERT_TRUE(filter);
    UserInput::click(filter, Qt::LeftButton, QPoint(8, filter->height() / 2));
    const QStringList shown = {QStringLiteral(".."), QStringLiteral("a holiday photo with a long name.jpg"),
                               QStringLiteral("beach.jpg")};
    const auto rows = [&] {
        QStringList names;
        for (int row = 0; row < browser().Listing()->rowCount(); ++row)
            names << browser().Listing()->Item(row).FileName;
        return names;
    };
    EXPECT_TRUE(UserInput::waitFor([&] { return browser().Listing()->IsLoaded() && rows() == shown; }))
        << rows().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(window().GetRightFileListView()->GetFileFilter(), QStringLiteral(".jpg .jpeg "));
    EXPECT_EQ(selectedNames(), QStringList{shown.front()});
    EXPECT_EQ(listView()->currentIndex().row(), 0);
}

// The tools window as the window manager sees it: owned by the main window
// (WM_TRANSIENT_FOR), so a click in the main list leaves it above; a PDF
// dragged from the main list onto each tool page, where the two windows
// overlap, lands on that page's list.
// Fault guarded: the tools window was a window of its own to the window
// manager; a click in the main window covered it and a drag aimed at a tool
// page landed on the main list.
TEST_F(MainWindowJourney, ToolsWindowStaysAboveTheMainWindowAndTakesADragOnEachPage)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    window().showNormal();
    window().setGeometry(10, 40, 1200, 800);
    // Once the window manager has taken the window over, it has the keyboard again.
    ASSERT_TRUE(UserInput::waitFor([&] { return WindowManager::stacking().contains(window().winId()); }, 30000));
    ASSERT_TRUE(UserInput::activate(&window()));
    ASSERT_TRUE(openByAddress(folder.filePath(QStringLiteral("Photos"))));
    chooseFromMenuBar(QStringLiteral("&Tools"), QStringLiteral("PDF File &Merger..."));
    CPDFToolsPropertySheet* tools = window().GetPDFToolsSheet();
    ASSERT_TRUE(UserInput::waitFor([&] { return tools->isVisible() && tools->windowHandle(); }));
    const quint64 mainId = window().winId();
    const quint64 toolsId = tools->winId();
    ASSERT_TRUE(UserInput::waitFor(
        [&] {
            const QList<quint64> managed = WindowManager::stacking();
            return managed.contains(mainId) && managed.contains(toolsId);
        },
        30000));
    EXPECT_EQ(WindowManager::transientFor(toolsId), mainId)
        << WindowManager::property(toolsId, QStringLiteral("WM_TRANSIENT_FOR")).toStdString();

    // Over the right part of the main window, the list's rows left clear.
    const QModelIndex scan = browser().Listing()->index(browser().Listing()->RowOfName(QStringLiteral("scan.pdf")), 0);
    listView()->scrollTo(scan);
    const QRect row = listView()->visualRect(scan);
    const QPoint rowAt(row.left() + 24, row.center().y());
    tools->move(listView()->viewport()->mapToGlobal(rowAt).x() + 120, 80);
    const QList<CPDFToolPage*> pages = {tools->GetFileMergerPage(), tools->GetFileSplitterPage(),
                                        tools->GetPageExtractorPage(), tools->GetPageRemoverPage()};
    for (CPDFToolPage* page : pages) {
        SCOPED_TRACE(tools->Tabs()->tabText(tools->Tabs()->indexOf(page)).toStdString());
        UserInput::click(tools->Tabs()->tabBar(), Qt::LeftButton,
                         tools->Tabs()->tabBar()->tabRect(tools->Tabs()->indexOf(page)).center());
        auto* list = dynamic_cast<CFileListView*>(page->GetSourceFileListView()->Widget());
        ASSERT_TRUE(list);
        ASSERT_TRUE(UserInput::waitFor([&] { return list->ListCtrl()->viewport()->isVisible(); }));

        // A real click in the main list: the window manager raises the main
        // window, and its owned tools window with it.
        ASSERT_TRUE(UserInput::clickForReal(listView()->viewport(), rowAt));
        ASSERT_TRUE(UserInput::waitFor([&] { return WindowManager::activeWindow() == mainId; }, 30000));
        EXPECT_TRUE(WindowManager::above(toolsId, mainId)) << "the main window covers the tools window";

        const QPoint target = list->ListCtrl()->viewport()->rect().center();
        ASSERT_TRUE(window().geometry().contains(list->ListCtrl()->viewport()->mapToGlobal(target)))
            << "the drop point is not over the main window";
        ASSERT_TRUE(UserInput::dragForReal(listView()->viewport(), rowAt, list->ListCtrl()->viewport(), target));
        EXPECT_TRUE(
            UserInput::waitFor([&] { return list->Model()->rowCount() == 1 && !list->Model()->IsAdding(); }, 30000))
            << "the drag did not land on the page";
        EXPECT_TRUE(tools->isVisible());
    }
}

namespace {

// The visible top-level window of this class with this title, if any.
QWidget* shownWindow(const QString& title)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    }
    return nullptr;
}

// Whether the window manager manages the window (it is in its stacking list).
bool managed(QWidget* window)
{
    return UserInput::waitFor([window] { return WindowManager::stacking().contains(window->winId()); }, 30000);
}

} // namespace

// The settings sheet, the build dialog, the password prompt and the build's
// closing message each name their owner to the window manager, so that it
// keeps them above it: the sheet and the build dialog the main window, the
// prompt and the message the build dialog.
TEST_F(MainWindowJourney, OwnedWindowsNameTheirOwnerToTheWindowManager)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    const quint64 mainId = window().winId();
    ASSERT_TRUE(managed(&window()));

    quint64 sheetOwner = 0;
    UserInput::ModalScript sheetScript([&](QWidget* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Settings") || !managed(dialog))
            return false;
        sheetOwner = WindowManager::transientFor(dialog->winId());
        static_cast<QDialog*>(dialog)->reject();
        return true;
    });
    chooseFromMenuBar(QStringLiteral("&Options"), QStringLiteral("&Settings..."));
    ASSERT_TRUE(UserInput::waitFor([&] { return sheetScript.done() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(sheetOwner, mainId) << "the settings sheet";

    // A folder with a photo and a PDF that needs its owner's password.
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(ImageFixtures::writeImage(locked + QStringLiteral("/a.png"), ImageFixtures::pattern(48, 32), "PNG"));
    const QString plain = folder.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(plain, {QSizeF(300, 400)}));
    ASSERT_TRUE(ImageFixtures::encryptPdf(plain, locked + QStringLiteral("/b-locked.pdf"), QString(),
                                          QStringLiteral("owner"), 256, true, {QStringLiteral("--modify=none")}));
    ASSERT_TRUE(openByAddress(locked));

    // Asked while the build runs: the prompt is cancelled, the closing message closed.
    quint64 buildId = 0, buildOwner = 0, promptOwner = 0, messageOwner = 0;
    QString closing;
    QTimer steps;
    bool stepping = false; // the X server's answers are awaited inside a step
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (stepping)
            return;
        const QScopedValueRollback<bool> guard(stepping, true);
        QWidget* build = shownWindow(QStringLiteral("Creating Destination PDF File"));
        if (build && !buildId && managed(build)) {
            buildId = build->winId();
            buildOwner = WindowManager::transientFor(buildId);
        }
        if (auto* prompt = qobject_cast<QDialog*>(shownWindow(QStringLiteral("Enter PDF File Password")));
            prompt && !promptOwner && managed(prompt)) {
            promptOwner = WindowManager::transientFor(prompt->winId());
            prompt->reject();
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || !managed(box))
                continue;
            messageOwner = WindowManager::transientFor(box->winId());
            closing = box->text();
            box->close();
        }
    });
    steps.start(20);
    chooseFromMenuBar(QStringLiteral("&Build"), QStringLiteral("Build &all files to PDF"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !closing.isEmpty(); }, 120000));
    steps.stop();
    EXPECT_EQ(buildOwner, mainId) << "the build dialog";
    EXPECT_NE(buildId, 0U);
    EXPECT_EQ(promptOwner, buildId) << "the password prompt";
    EXPECT_EQ(messageOwner, buildId) << "the closing message";
    EXPECT_TRUE(closing.contains(QStringLiteral("\"b-locked.pdf\""))) << closing.toStdString();
}

// The menus' and the About box's texts as they should be spelt.
TEST_F(MainWindowJourney, MenuAndAboutTexts)
{
    QMenu* file = nullptr;
    for (QAction* action : window().menuBar()->actions()) {
        if (action->text() == QStringLiteral("&File"))
            file = action->menu();
    }
    ASSERT_TRUE(file);
    EXPECT_TRUE(menuItem(file, QStringLiteral("Refresh")));
    QString okText;
    UserInput::ModalScript about([&](QWidget* dialog) {
        auto* ok = dialog->findChild<QPushButton*>();
        if (!ok)
            return false;
        okText = ok->text();
        UserInput::activate(dialog);
        UserInput::pressKey(Qt::Key_Return);
        return true;
    });
    chooseFromMenuBar(QStringLiteral("&Help"), QStringLiteral("&About..."));
    ASSERT_TRUE(UserInput::waitFor([&] { return about.done() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(okText.remove(QLatin1Char('&')), QStringLiteral("OK"));
}

namespace {

// One edit of a name in the list, ended with a key on the X server's keyboard.
struct EndedRenameCase {
    const char* what;
    const char* folder; // in the journey folder; "" for the journey folder itself
    const char* viewMode; // as the Views drop-down names it
    const char* item; // nullptr: a new folder, made from the list's menu
    const char* typed;
    const char* endKey; // as xdotool names it
    const char* nameAfter; // the item's name on disk afterwards
};

// The field in which a name of the list is being edited, while it is open.
QLineEdit* nameField(const QAbstractItemView* view)
{
    for (QLineEdit* field : view->viewport()->findChildren<QLineEdit*>()) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

} // namespace

// The key that ends the edit of a name is the edit's: Return and keypad
// Enter give the item the typed name, Escape keeps the name it had; none of
// them opens the item or leaves the folder, in the details and in the
// tiles. The desktop's opener is a stand-in that writes down what it is
// asked to open.
// Fault guarded: the list took the Return that ended a rename for its own
// and opened the row: a new or renamed folder was entered and kept its old
// name, and a renamed file was handed to the desktop's viewer by its old name.
TEST_F(MainWindowJourney, KeyThatEndsARenameNeitherOpensNorLeavesTheFolder)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    ASSERT_TRUE(managed(&window()));
    ASSERT_TRUE(UserInput::activate(&window()));
    DesktopOpenerStandIn::Forget();
    QLineEdit* address = browser().AddressBar()->GetHistoryCombo()->GetEditCtrl();

    const EndedRenameCase cases[] = {
        {"a new folder, Return", "", "&Details", nullptr, "made", "Return", "made"},
        {"a folder, keypad Enter", "", "&Details", "empty", "emptied", "KP_Enter", "emptied"},
        {"a file, Return", "Photos", "&Details", "notes.txt", "letter.txt", "Return", "letter.txt"},
        {"a file in the tiles, Return", "Photos", "&Tiles", "beach.jpg", "shore.jpg", "Return", "shore.jpg"},
        {"a file, Escape", "Photos", "&Details", "scan.pdf", "other.pdf", "Escape", "scan.pdf"},
    };
    for (const EndedRenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = *c.folder ? folder.filePath(QString::fromUtf8(c.folder)) : folder.path();
        if (browser().Listing()->CurrentFolder() != shown) {
            ASSERT_TRUE(openByAddress(shown));
        }
        chooseFromDropDown(Cmd::Views, QString::fromUtf8(c.viewMode));
        QAbstractItemView* view = listView();
        ASSERT_TRUE(UserInput::waitFor([&] { return view->isVisible(); }));

        const QString before = c.item ? QString::fromUtf8(c.item) : QStringLiteral("New Folder");
        if (c.item) {
            clickRow(before);
            ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("ctrl+n")));
        } else {
            UserInput::ModalScript newFolder([&](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                QAction* item = menu ? menuItem(menu, QStringLiteral("New Folder")) : nullptr;
                if (!item)
                    return false;
                UserInput::click(menu, Qt::LeftButton, menu->actionGeometry(item).center());
                return true;
            });
            UserInput::click(view->viewport(), Qt::RightButton,
                             view->visualRect(browser().Listing()->index(0, 0)).center());
            ASSERT_TRUE(UserInput::waitFor([&] { return newFolder.done() && !QApplication::activePopupWidget(); }));
        }
        ASSERT_TRUE(UserInput::waitFor([&] { return nameField(view) && nameField(view)->text() == before; }))
            << "no edit of the name began";
        const QString typed = QString::fromUtf8(c.typed);
        ASSERT_TRUE(UserInput::typeTextForReal(typed));
        ASSERT_TRUE(UserInput::waitFor([&] { return nameField(view) && nameField(view)->text() == typed; }))
            << "the typed name did not reach the field";
        ASSERT_TRUE(UserInput::pressKeyForReal(QString::fromUtf8(c.endKey)));

        // Settled: the field closed, and the list shows another folder or the item focused by its new name.
        const QString after = QString::fromUtf8(c.nameAfter);
        UserInput::waitFor([&] {
            return !nameField(view) && !browser().IsLooking() && !browser().Tree()->IsSelecting()
                   && browser().Listing()->IsLoaded()
                   && (browser().Listing()->CurrentFolder() != shown || selectedNames() == QStringList{after});
        });
        EXPECT_EQ(address->text(), shown) << "the list left the folder";
        EXPECT_EQ(selectedNames(), QStringList{after});
        EXPECT_TRUE(QFileInfo::exists(QDir(shown).filePath(after))) << "not on disk: " << after.toStdString();
        if (after != before) {
            EXPECT_FALSE(QFileInfo::exists(QDir(shown).filePath(before))) << "still on disk: " << before.toStdString();
        }
    }

    // Return on a file that is not being renamed opens it: the stand-in
    // hears the program's opens, and it heard no other.
    const QString photos = folder.filePath(QStringLiteral("Photos"));
    if (browser().Listing()->CurrentFolder() != photos) {
        ASSERT_TRUE(openByAddress(photos));
    }
    clickRow(QStringLiteral("scan.pdf"));
    ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("Return")));
    const QString scan =
        QString::fromUtf8(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Photos/scan.pdf"))).toEncoded());
    EXPECT_TRUE(UserInput::waitFor([&] { return DesktopOpenerStandIn::Opened().contains(scan); }))
        << "the stand-in was not asked to open " << scan.toStdString();
    EXPECT_EQ(DesktopOpenerStandIn::Opened(), QStringList{scan});
}
