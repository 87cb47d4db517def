/*
 * Builds and drives the main window for the journeys. A fixture object first lays out a temporary
 * folder and points the program's namespace and address history at it, then creates the settings
 * sheet, its host and the frame, and waits until the window is active and shows that folder. Its
 * helpers work by synthetic clicks and keys and then wait on the window's state, so a test can go
 * on from a settled window. Failures inside the void helpers are recorded by gtest but end only
 * the helper, not the test that called it.
 */
#include "MainWindowJourney.h"

#include "app/frame/CGoToolBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "app/frame/CSettingsSheetHost.h"
#include "app/startup/CVelmoraApp.h"
#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "controls/combos/CHistoryCombo.h"
#include "controls/toolbars/CToolBarEx.h"
#include "ImageFixtures.h"
#include "platform/ShellNamespace.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// Reduces a menu text to what a user reads: "&Refresh\tF5" becomes "Refresh". Every ampersand
// goes, so compare only texts that have both passed through here.
QString plainText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

// Joined with slashes both where the folders are made and in deepFolder, so the two paths agree
// when a level is added or renamed.
const QStringList kDeepChain = {QStringLiteral("deep"),
                                QStringLiteral("first level of folders"),
                                QStringLiteral("second level of folders"),
                                QStringLiteral("third level of folders"),
                                QStringLiteral("fourth level of folders"),
                                QStringLiteral("the folder at the fifth level")};

} // namespace

// "Photos" is a prefix of "Photos from the summer trip", which lets the address history complete
// the one to the other. The images share one small pattern, since the journeys tell them apart by
// name.
JourneyFolder::JourneyFolder()
{
    const QImage image = ImageFixtures::pattern(48, 32);
    m_dir.makeDir(QStringLiteral("Photos"));
    ImageFixtures::writeImage(m_dir.filePath(QStringLiteral("Photos/beach.jpg")), image, "JPEG");
    ImageFixtures::writeImage(m_dir.filePath(QStringLiteral("Photos/harbour at dawn.png")), image, "PNG");
    ImageFixtures::writeImage(m_dir.filePath(QStringLiteral("Photos/a holiday photo with a long name.jpg")), image,
                              "JPEG");
    m_dir.writeFile(QStringLiteral("Photos/notes.txt"), "notes");
    ImageFixtures::writePdf(m_dir.filePath(QStringLiteral("Photos/scan.pdf")), {QSizeF(300, 400)});
    m_dir.makeDir(QStringLiteral("Photos from the summer trip"));
    m_dir.makeDir(QStringLiteral("empty"));
    m_dir.makeDir(kDeepChain.join(QLatin1Char('/')));
}

QString JourneyFolder::deepFolder() const
{
    return m_dir.filePath(kDeepChain.join(QLatin1Char('/')));
}

MainWindowJourney::MainWindowJourney()
{
    // Sort directions belong to the class, not to a window, so an earlier journey in the same
    // process could otherwise pass its order on to this one.
    CFolderListingModel::ResetSortDirections();
    ShellNamespace::SetSandboxForTesting(folder.path());
    // The last run ended in the journey folder.
    profile.store().WriteProfileString(QStringLiteral("Address Bar"), QStringLiteral("MRU List"), folder.path());
    profile.store().WriteProfileString(QStringLiteral("Address Bar"), QStringLiteral("MRU List0"), folder.path());
    // As main does: the sheet first, then the window, restored as at a normal start.
    m_sheet = std::make_unique<CPDFSettingsPropertySheet>();
    m_sheet->LoadPDFSettings();
    m_host = std::make_unique<CSettingsSheetHost>(*m_sheet);
    // The frame takes a bare pointer to the host, and the host a reference to the sheet; both must
    // outlive the frame.
    m_frame = std::make_unique<CMainFrame>(AppStartMode::Normal, m_host.get());
    m_frame->CenterOnScreen();
    m_sheet->SetMainFrame(m_frame.get());
    CVelmoraApp::RestoreMainWindow(*m_frame);
    EXPECT_TRUE(UserInput::activate(m_frame.get()));
    // EXPECT and not ASSERT: gtest's fatal assertions return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(showing(folder.path()));
}

MainWindowJourney::~MainWindowJourney()
{
    // Torn down in the reverse order of building, because each object refers to the one made
    // before it. The sandbox is lifted last, when no window is left to look at it.
    m_frame->close();
    m_frame.reset();
    m_host.reset();
    m_sheet.reset();
    ShellNamespace::SetSandboxForTesting(QString());
}

CFileBrowser& MainWindowJourney::browser() const
{
    return *m_frame->GetBrowser();
}

QAbstractItemView* MainWindowJourney::listView() const
{
    return browser().List()->CurrentView();
}

// Waits for the lookup, the tree's selection and the listing together, since a loaded listing
// alone may still be that of the previous folder. The path is normalised first, as it is compared
// as text. False means the wait ran out.
bool MainWindowJourney::showing(const QString& wanted) const
{
    const QString path = ShellNamespace::NormalisePath(wanted);
    return UserInput::waitFor([&] {
        return !browser().IsLooking() && !browser().Tree()->IsSelecting() && browser().Listing()->IsLoaded()
               && browser().Listing()->CurrentFolder() == path;
    });
}

bool MainWindowJourney::bringToFront()
{
    // Qt's own view of the focus may be stale under a window manager: asked anew.
    return (!WindowManager::managing() && m_frame->isActiveWindow()) || UserInput::activate(m_frame.get());
}

bool MainWindowJourney::openByAddress(const QString& wanted)
{
    QLineEdit* field = browser().AddressBar()->GetHistoryCombo()->GetEditCtrl();
    // Typed again, as a user who looks at the field would, when the window
    // manager took the focus elsewhere while the keys went in.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A failed activation uses up an attempt too, so the loop ends after three even if the
        // window never comes to the front.
        if (!bringToFront())
            continue;
        UserInput::click(field);
        UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
        UserInput::typeText(wanted);
        // After typing "Photos" the field may read "Photos from the summer trip" with the tail
        // selected; Delete removes that tail. With nothing completed the cursor is at the end and
        // Delete changes nothing.
        UserInput::pressKey(Qt::Key_Delete);
        if (field->text() == wanted)
            break;
    }
    EXPECT_EQ(field->text(), wanted) << "the address did not reach the field";
    QToolButton* go = m_frame->GetGoToolBar()->ButtonWidget(Cmd::Go);
    UserInput::click(go, Qt::LeftButton, QPoint(8, go->height() / 2));
    return showing(wanted);
}

QStringList MainWindowJourney::selectedNames() const
{
    QStringList names;
    for (int row : browser().List()->SelectedRows())
        names << browser().Listing()->Item(row).FileName;
    return names;
}

void MainWindowJourney::clickRow(const QString& name, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemView* view = listView();
    const QModelIndex index = browser().Listing()->index(browser().Listing()->RowOfName(name), 0);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    // Scrolled first, because the rectangle is in viewport coordinates and would lie outside it
    // for a row out of sight.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    UserInput::click(view->viewport(), Qt::LeftButton, QPoint(rect.left() + 24, rect.center().y()), modifiers);
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Looks only at the menu's own items, not into submenus. The first match wins, and null means
// there is none.
QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (plainText(action->text()) == plainText(text))
            return action;
    }
    return nullptr;
}

void MainWindowJourney::chooseFromMenuBar(const QString& title, const QString& item)
{
    QMenuBar* bar = m_frame->menuBar();
    QAction* top = nullptr;
    for (QAction* action : bar->actions()) {
        if (plainText(action->text()) == plainText(title))
            top = action;
    }
    // Also stops at a title that has no menu behind it, before the pointer is used.
    ASSERT_TRUE(top && top->menu()) << title.toStdString();
    QMenu* menu = top->menu();
    // Clicked again when the menu closed at once: a focus change the window
    // manager made a moment before reaches Qt late and closes the popup.
    for (int attempt = 0; attempt < 3 && !menu->isVisible(); ++attempt) {
        EXPECT_TRUE(bringToFront()) << "the main window did not become active";
        UserInput::click(bar, Qt::LeftButton, bar->actionGeometry(top).center());
        // The result is left unused: the loop's condition tries again, and the assertion after it
        // decides.
        UserInput::waitFor([&] { return menu->isVisible(); }, 30000);
    }
    ASSERT_TRUE(menu->isVisible()) << "the " << title.toStdString() << " menu did not open";
    QAction* wanted = menuItem(menu, item);
    ASSERT_TRUE(wanted) << item.toStdString();
    UserInput::click(menu, Qt::LeftButton, menu->actionGeometry(wanted).center());
    EXPECT_TRUE(UserInput::waitFor([&] { return !menu->isVisible(); }));
}

void MainWindowJourney::chooseFromDropDown(int command, const QString& item)
{
    QToolButton* button = nullptr;
    for (CToolBarEx* bar : m_frame->findChildren<CToolBarEx*>()) {
        if (!button)
            button = bar->ButtonWidget(command);
    }
    ASSERT_TRUE(button) << command;
    // The menu runs its own loop: the item is chosen from inside it.
    bool chosen = false;
    // Must exist before the button is clicked, as that click may not return until the menu has
    // closed. It captures locals by reference, so it has to stay within this function.
    UserInput::ModalScript script([&](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QAction* wanted = menu ? menuItem(menu, item) : nullptr;
        if (!wanted)
            return false;
        UserInput::click(menu, Qt::LeftButton, menu->actionGeometry(wanted).center());
        chosen = true;
        return true;
    });
    // Aims at the arrow on the right edge: on a button 40 wide and 24 high the click lands at (36,
    // 12).
    UserInput::click(button, Qt::LeftButton, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_TRUE(UserInput::waitFor([&] { return chosen && !QApplication::activePopupWidget(); })) << item.toStdString();
}
