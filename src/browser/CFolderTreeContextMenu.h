#pragma once

class QMenu;

// The folder tree's context menu: the file-manager commands for the folder
// that was right-clicked, each carrying its command id as data.
class CFolderTreeContextMenu
{
public:
    static void Build(QMenu& menu, bool canPaste, bool isFileSystemFolder);
};
