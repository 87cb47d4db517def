/*
 * Holds the file-manager commands in one fixed table, which both lookups search and from which
 * AddTo makes menu actions.
 */
#include "browser/CFileManagerActions.h"

#include "filelists/ListCommandIds.h"

#include <QMenu>

const std::vector<FileManagerAction>& CFileManagerActions::All()
{
    // Built once, on the first call, and never changed, so pointers that Find and FromMainFrameId
    // return stay valid.
    static const std::vector<FileManagerAction> actions{
        {Open, "&Open", false, 0},
        {OpenWith, "Open &With...", false, 0},
        {Cut, "Cu&t", false, 0},
        {Copy, "&Copy", false, ListCmd::ShellCopy},
        {Paste, "&Paste", true, 0},
        {MoveToTrash, "Move to T&rash", true, 0},
        {NewFolder, "New &Folder", true, ListCmd::NewFolder},
        {Rename, "Rena&me", true, 0},
        {Properties, "P&roperties", false, ListCmd::ShellProperties},
    };
    return actions;
}

const FileManagerAction* CFileManagerActions::Find(int id)
{
    for (const FileManagerAction& action : All()) {
        if (action.Id == id)
            return &action;
    }
    return nullptr;
}

const FileManagerAction* CFileManagerActions::FromMainFrameId(int id)
{
    for (const FileManagerAction& action : All()) {
        // Without the test for 0, an id of 0 would match Open, the first row that has no
        // main-window id.
        if (action.MainFrameId != 0 && action.MainFrameId == id)
            return &action;
    }
    return nullptr;
}

void CFileManagerActions::AddTo(QMenu& menu, const std::vector<int>& ids, QAction* before)
{
    for (int id : ids) {
        const FileManagerAction* action = Find(id);
        if (!action)
            continue;
        // The menu is the parent and deletes the action with itself.
        auto* made = new QAction(QString::fromUtf8(action->Text), &menu);
        made->setData(id);
        // Inserting each before the same action keeps the order of `ids`.
        menu.insertAction(before, made);
    }
    menu.insertSeparator(before);
}
