#pragma once

class CFileListView;
class QMenu;

// The context menu of a drag-and-drop list, laid out by the list's
// configuration: its commands enabled by their rules, the "Sort by" item
// of the active column checked, and the "Rotation" submenu. Each action
// carries its command id as data.
class CDragDropFileListMenu
{
public:
    static void Build(QMenu& menu, const CFileListView& list);
};
