/*
 * Turns tables of command numbers and UTF-8 texts into the menu bar, the tray menu and the toolbar
 * drop-downs. Each command entry passes through CCommandTable::MakeAction, so the actions come
 * from the table and this code keeps no state of its own. Menus on the bar, their submenus and the
 * tray menu are handed to WatchMenu, while a drop-down is refreshed once, straight after it is
 * filled. Items appear in the order of the calls, so moving a call moves its items or its menu.
 */
#include "app/frame/CMainMenu.h"

#include "app/frame/CCommandTable.h"
#include "app/frame/CommandIds.h"
#include "controls/menus/UxMenu.h"

#include <QMenuBar>

namespace {

struct Item {
    int id; // 0: a separator
    const char* text;
};

// Appends to what the menu already holds and does not clear it. Passing the list by value copies
// only the view of the array, not the items; it is read before the call returns, so a braced table
// written in the call is enough.
void addItems(QMenu* menu, std::initializer_list<Item> items, CCommandTable& table)
{
    for (const Item& item : items) {
        if (item.id == 0)
            menu->addSeparator();
        else
            menu->addAction(table.MakeAction(item.id, QString::fromUtf8(item.text), menu));
    }
}

// The file list's sort commands, each text after `prefix`.
void addSortItems(QMenu* menu, const QString& prefix, CCommandTable& table)
{
    // With the prefix "by " a text such as "Name" becomes "by Name"; the File menu passes an empty
    // prefix and shows the texts as they are.
    for (const ListCmd::SortCommandName& sort : ListCmd::FolderSortCommands())
        menu->addAction(table.MakeAction(sort.Command, prefix + QString::fromUtf8(sort.Text), menu));
}

// Shared by the View menu and the Views drop-down, so a change here shows in both. The array
// behind a namespace-scope initializer_list lives as long as the list itself, so it can be passed
// around after start-up.
const std::initializer_list<Item> kViewItems = {{Cmd::ViewTiles, "&Tiles"},
                                                {Cmd::ViewSmallIcons, "S&mall icons"},
                                                {Cmd::ViewList, "&List"},
                                                {Cmd::ViewDetails, "&Details"}};

QMenu* popup(QMenu* parent, const char* title, CCommandTable& table)
{
    QMenu* menu = parent->addMenu(QString::fromUtf8(title));
    table.WatchMenu(menu);
    return menu;
}

QMenu* topMenu(QMenuBar* bar, const char* title, CCommandTable& table)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(title));
    table.WatchMenu(menu);
    return menu;
}

void buildFileMenu(QMenuBar* bar, CCommandTable& table)
{
    QMenu* file = topMenu(bar, "&File", table);
    // The table ends with a separator because the "Sort by" submenu comes next and cannot be an
    // Item: it needs a menu of its own. Qt draws the part of a text after a tab in the shortcut
    // column.
    addItems(file,
             {{Cmd::UpOneFolder, "&Up one folder\tBackspace"},
              {0, nullptr},
              {Cmd::Open, "&Open"},
              {Cmd::SelectAll, "Select &all\tCtrl+A"},
              {Cmd::Refresh, "R&efresh\tF5"},
              {0, nullptr},
              {Cmd::MenuMoveUp, "&Move up"},
              {Cmd::MenuMoveDown, "&Move down"},
              {Cmd::MenuRemove, "Rem&ove"},
              {0, nullptr},
              {Cmd::DeleteFiles, "&Delete files\tDel"},
              {Cmd::RenameFile, "&Rename file"},
              {0, nullptr}},
             table);
    addSortItems(popup(file, "&Sort by", table), QString(), table);
    addItems(file, {{Cmd::FilterOptions, "&Filter options..."}, {0, nullptr}, {Cmd::Exit, "E&xit"}}, table);
}

void buildViewMenu(QMenuBar* bar, CCommandTable& table)
{
    QMenu* view = topMenu(bar, "&View", table);
    addItems(view, {{Cmd::FullMode, "&Full mode"}}, table);
    // A doubled && shows one ampersand, where a single one marks the access key.
    addItems(popup(view, "&Compact mode", table),
             {{Cmd::BrowserOnly, "Show &file browser only"}, {Cmd::ListOnly, "Show &drag&&drop file list only"}},
             table);
    addItems(view, {{0, nullptr}, {Cmd::ShowFoldersTree, "&Show folders tree"}, {0, nullptr}}, table);
    addItems(view, kViewItems, table);
    addItems(view, {{0, nullptr}, {Cmd::StatusBar, "&Status &bar"}}, table);
}

} // namespace

namespace CMainMenu {

void BuildMenuBar(QMenuBar* bar, CCommandTable& table)
{
    buildFileMenu(bar, table);
    addItems(topMenu(bar, "&Build", table),
             {{Cmd::BuildAll, "Build &all files to PDF"},
              {Cmd::BuildSelected, "Build &selected files to PDF"},
              {0, nullptr},
              {Cmd::RecursiveBuilding, "&Recursive building"}},
             table);
    addItems(topMenu(bar, "&Options", table),
             {{Cmd::SettingsMenu, "&Settings..."},
              {0, nullptr},
              {Cmd::LoadSettingsMenu, "&Load settings..."},
              {Cmd::SaveSettingsMenu, "S&ave settings..."},
              {0, nullptr},
              {Cmd::EnableFileManagerMenu, "&Enable creating PDF from the file manager (Context Menu)"},
              {Cmd::DisableFileManagerMenu, "&Disable creating PDF from the file manager (Context Menu)"}},
             table);
    buildViewMenu(bar, table);
    addItems(topMenu(bar, "&Tools", table),
             {{Cmd::ToolsMerger, "PDF File &Merger..."},
              {Cmd::ToolsSplitter, "PDF File &Splitter..."},
              {Cmd::ToolsPageExtractor, "PDF Page &Extractor..."},
              {Cmd::ToolsPageRemover, "PDF Page &Remover..."},
              {Cmd::ToolsDocInfoFinder, "PDF &Document Info Finder..."}},
             table);
    addItems(topMenu(bar, "&Help", table),
             {{Cmd::HelpContents, "&Contents"},
              {Cmd::OnlineHelp, "O&nline help..."},
              {0, nullptr},
              {Cmd::HomePage, "&Home page"},
              {0, nullptr},
              {Cmd::About, "&About..."}},
             table);
}

void BuildTrayMenu(QMenu* menu, CCommandTable& table)
{
    addItems(menu,
             {{Cmd::TrayMinimise, "&Minimise"},
              {Cmd::TrayRestore, "&Restore"},
              {0, nullptr},
              {Cmd::TrayAbout, "&About..."},
              {Cmd::TrayExit, "E&xit"}},
             table);
    table.WatchMenu(menu);
}

bool FillDropDown(int button, QMenu* menu, CCommandTable& table)
{
    switch (button) {
    case Cmd::BuildButton:
        // These two come from ListCmd, whereas the Build menu sends Cmd::BuildAll and
        // Cmd::BuildSelected.
        addItems(menu,
                 {{Cmd::ChooseAllFiles, "&All files to PDF"}, {Cmd::ChooseSelectedFiles, "&Selected files to PDF"}},
                 table);
        break;
    case Cmd::Views: addItems(menu, kViewItems, table); break;
    case Cmd::Sort: addSortItems(menu, QStringLiteral("by "), table); break;
    case Cmd::Filter: addItems(menu, {{Cmd::FilterOptions, "&Filter options..."}}, table); break;
    // Leaves before the rebuild and the refresh below, with the menu untouched.
    default: return false;
    }
    // Runs after the items are in; a plain QMenu gives a null cast and skips the rebuild.
    if (auto* ownerDrawn = qobject_cast<UxMenu*>(menu))
        ownerDrawn->RebuildItemRecords();
    table.RefreshMenu(menu);
    return true;
}

} // namespace CMainMenu
