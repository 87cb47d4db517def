#pragma once

class CCommandTable;
class QMenu;
class QMenuBar;

// The main window's menus, made from tables of command identifiers and
// texts; each item runs its command through the command table, which
// refreshes the items' states when a menu opens.
namespace CMainMenu {

void BuildMenuBar(QMenuBar* bar, CCommandTable& table);
void BuildTrayMenu(QMenu* menu, CCommandTable& table);
// The drop-down menu of a toolbar button (build choice, views, sort,
// filter); false for a button without one here.
bool FillDropDown(int button, QMenu* menu, CCommandTable& table);

} // namespace CMainMenu
