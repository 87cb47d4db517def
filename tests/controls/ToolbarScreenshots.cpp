// Pictures of the toolbar controls for review, written into the folder
// VELMORA_SCREENSHOT_DIR names (scripts/screenshots sets it).

#include "controls/menus/UxMenu.h"
#include "controls/toolbars/CCustomizeDialog.h"
#include "controls/toolbars/CSizableReBar.h"
#include "controls/toolbars/CStringTable.h"
#include "controls/toolbars/CToolBarEx.h"
#include "controls/toolbars/CToolBarPopup.h"
#include "Screenshots.h"
#include "TestToolBar.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Screenshots::save;

// The main window's folder toolbar, with its ten images.
class FolderBar : public CToolBarEx
{
public:
    FolderBar()
    {
        Create(nullptr, 1006);
        SetAdjustable(true);
        const QList<QPair<int, QString>> strings{{1008, "Up one level\nUp"},
                                                 {1010, "Show Folders\nFolders"},
                                                 {1012, "Views\nViews"},
                                                 {1014, "Sort file\nSort"},
                                                 {1016, "File Filter\nFilter"},
                                                 {1034, "Move up selected file\nMove Up"},
                                                 {1036, "Move down selected file\nMove Down"},
                                                 {1038, "Remove selected file\nRemove"},
                                                 {1018, "Refresh\nRefresh"},
                                                 {1928, "Show PDF files only\nShow PDF Only"}};
        // The texts go in before SetButtons(), keyed by the same ids the buttons use.
        for (const auto& [id, text] : strings)
            CStringTable::Set(id, text);
        LoadTrueColorImages(1004, qRgb(255, 0, 255));
        using TestBar::Button;
        using TestBar::Separator;
        // The first number of each button picks one of the ten images, 0 to 9. Plain, check,
        // drop-down and whole drop-down buttons all occur, so one picture covers the four kinds.
        SetButtons({Button(0, 1008), Separator(), Button(1, 1010, TBSTYLE_CHECK), Button(2, 1012, BTNS_WHOLEDROPDOWN),
                    Separator(), Button(3, 1014, TBSTYLE_DROPDOWN), Button(4, 1016, TBSTYLE_DROPDOWN), Separator(),
                    Button(5, 1034), Button(6, 1036), Button(7, 1038), Button(8, 1018), Separator(),
                    Button(9, 1928, TBSTYLE_CHECK)},
                   toTextOnRight);
        // The actions are looked up by command, so this comes after SetButtons() has supplied the
        // commands. The pictures then have one checked and one disabled button.
        CommandAction(1010)->setChecked(true);
        CommandAction(1036)->setEnabled(false);
    }
};

class ToolbarScreenshots : public ScreenshotTest
{
};

TEST_F(ToolbarScreenshots, ToolbarsInEachTextOption)
{
    const QList<QPair<ToolBarTextOptions, QString>> options{{toTextLabels, "toolbar-show-text-labels"},
                                                            {toTextOnRight, "toolbar-selective-text-on-right"},
                                                            {toNoTextLabels, "toolbar-no-text-labels"}};
    // Each option gets a new window with new bars, so no layout or text setting carries over from
    // one picture to the next.
    for (const auto& [option, name] : options) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* rebar = new CSizableReBar;
        layout->addWidget(rebar);
        auto* build = new TestBar::Bar;
        auto* folder = new FolderBar;
        auto* address = new QLineEdit(QStringLiteral("/home/user/Documents/Scans"));
        // RBBS_BREAK starts a bar on a new row, so the three bars are stacked.
        rebar->AddBar(build, QString(), QPixmap(), CSizableReBar::RBBS_BREAK, QStringLiteral("&PDF Build Toolbar"));
        rebar->AddBar(folder, QString(), QPixmap(), CSizableReBar::RBBS_BREAK, QStringLiteral("&Folder Toolbar"));
        rebar->AddBar(address, QStringLiteral("Address"), QPixmap(), CSizableReBar::RBBS_BREAK,
                      QStringLiteral("&Address Bar"));
        build->SetTextOptions(option);
        folder->SetTextOptions(option);
        // The height of 10 is provisional; the real one is read from the rebar after its layout.
        // The option with text labels gets a wider window, 760 instead of 640.
        window.resize(option == toTextLabels ? 760 : 640, 10);
        window.show();
        // The order counts: pending show events are handled first, then the bars are laid out at
        // the final width, and only then is sizeHint() asked for the height of the rows.
        QApplication::processEvents();
        rebar->RecalcLayout();
        window.resize(window.width(), rebar->sizeHint().height());
        save(&window, name);
    }
}

TEST_F(ToolbarScreenshots, ChevronPopup)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rebar = new CSizableReBar;
    layout->addWidget(rebar);
    auto* folder = new FolderBar;
    rebar->AddBar(folder, QString(), QPixmap(), 0, QStringLiteral("&Folder Toolbar"));
    // The window is kept narrower than the folder bar, so that some of its fourteen entries are
    // cut off.
    window.resize(300, 40);
    window.show();
    QApplication::processEvents();
    rebar->RecalcLayout();
    save(&window, "rebar-cut-off");
    // Made after RecalcLayout(), when the bar has its final width and it is settled which buttons
    // do not fit.
    CToolBarPopup popup(folder);
    popup.popup(window.mapToGlobal(QPoint(200, 30)));
    save(&popup, "chevron-popup");
    popup.close();
}

TEST_F(ToolbarScreenshots, CustomizeDialog)
{
    TestBar::Bar bar;
    // Declared after the bar it works on, so it is destroyed first and does not outlive the bar it
    // was given.
    CCustomizeDialog dialog(&bar);
    // Rows count from 0, so this is the fourth row; place 3 in Table() holds Build.
    dialog.CurrentList()->setCurrentRow(3);
    dialog.show();
    save(&dialog, "customize-dialog");
}

TEST_F(ToolbarScreenshots, MenuInEachLook)
{
    for (UxMenu::Look look : {UxMenu::ClassicLook, UxMenu::FlatLook}) {
        UxMenu menu;
        // The look is set on a new menu before any item is added, and the items are the same in
        // both passes, so the two pictures differ in the look alone.
        menu.SetLook(look);
        const QString icons = QStringLiteral(":/toolbars/%1.svg");
        menu.AppendOwnerDrawnItem(QStringLiteral("&Load Settings...\tCtrl+O"), 0, 3030, icons.arg("load-settings"));
        menu.AppendOwnerDrawnItem(QStringLiteral("&Save Settings...\tCtrl+S"), 0, 3032, icons.arg("save-settings"));
        menu.AppendOwnerDrawnItem(QString(), 0, 0);
        menu.AppendOwnerDrawnItem(QStringLiteral("Build &all files to PDF"), 0, 1042, icons.arg("build"));
        menu.AppendOwnerDrawnItem(QStringLiteral("&Settings..."), 0, 1044, icons.arg("settings"));
        menu.AppendOwnerDrawnItem(QStringLiteral("Move &Down"), UxMenu::MF_GRAYED, 1036, icons.arg("move-down"));
        menu.AppendOwnerDrawnItem(QString(), 0, 0);
        // One checked item without an icon is followed by one with an icon, so the picture shows
        // the mark in both situations.
        menu.AppendOwnerDrawnItem(QStringLiteral("Show &Folders"), UxMenu::MF_CHECKED, 1010);
        menu.AppendOwnerDrawnItem(QStringLiteral("Show &PDF files only"), UxMenu::MF_CHECKED, 1928,
                                  icons.arg("pdf-only"));
        UxMenu* views = menu.AppendPopup(QStringLiteral("&View as"));
        views->AppendOwnerDrawnItem(QStringLiteral("&Tiles"), UxMenu::MF_RADIOCHECK, 32824);
        views->AppendOwnerDrawnItem(QStringLiteral("&Details"), UxMenu::MF_RADIOCHECK | UxMenu::MF_CHECKED, 32830);
        menu.AppendOwnerDrawnItem(QString(), 0, 0);
        menu.AppendOwnerDrawnItem(QStringLiteral("&Help\tF1"), 0, 1046, icons.arg("help"));
        // popup() returns at once, while exec() would block until the menu closed and the grab
        // below would come too late.
        menu.popup(QPoint(100, 100));
        // The empty entries count too: Load is 0, Save 1, the empty one 2, so index 3 highlights
        // "Build all files to PDF".
        menu.setActiveAction(menu.actions()[3]);
        save(&menu, look == UxMenu::FlatLook ? "menu-flat" : "menu-classic");
        menu.close();
    }
}

} // namespace
