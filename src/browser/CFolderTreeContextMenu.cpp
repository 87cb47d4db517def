/*
 * Fills the folder tree's context menu, then enables each command by whether the folder is in the
 * file system.
 */
#include "browser/CFolderTreeContextMenu.h"

#include "browser/CFileManagerActions.h"

#include <QMenu>

void CFolderTreeContextMenu::Build(QMenu& menu, bool canPaste, bool isFileSystemFolder)
{
    using A = CFileManagerActions;
    A::AddTo(menu, {A::Open, A::Cut, A::Copy, A::Paste, A::MoveToTrash, A::NewFolder, A::Properties});
    for (QAction* action : menu.actions()) {
        const int id = action->data().toInt();
        // Open and actions without an id (0) keep their state; Paste needs both conditions.
        if (id == A::Paste)
            action->setEnabled(canPaste && isFileSystemFolder);
        else if (id != A::Open && id != 0)
            action->setEnabled(isFileSystemFolder);
    }
}
