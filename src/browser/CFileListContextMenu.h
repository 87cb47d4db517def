#pragma once

#include "filelists/ListCommandIds.h"

class QMenu;

// The Explorer-like list's context menu: the file-manager commands atop,
// then the list's own commands, sort and view submenus. Each action
// carries its command id as data.
class CFileListContextMenu
{
public:
    struct State {
        bool HasSelection = false; // a row is selected
        bool HasItems = false; // a row other than ".." exists
        bool HasRecords = false; // the listing holds rows at all
        bool CanPaste = false; // the clipboard names files and the list shows a folder
        int SortColumn = -1; // the active column, for the check mark
        int ViewCommand = ListCmd::ViewCodeDetails; // the current view's command value
    };

    static void Build(QMenu& menu, const State& state);
};
