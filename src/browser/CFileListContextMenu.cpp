/*
 * Fills a context menu from a snapshot of the list's state. The shared file-manager commands come
 * first and are enabled or disabled in a second pass; the list's own commands then get their state
 * as they are added. Nothing is run here: whoever shows the menu reads the chosen action's id from
 * its data.
 */
#include "browser/CFileListContextMenu.h"

#include "browser/CFileManagerActions.h"

#include <QMenu>

namespace {

QAction* add(QMenu& menu, int id, const char* text, bool enabled = true)
{
    // Qt shows what follows a tab in the text as the shortcut, but no key is bound by it.
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

} // namespace

void CFileListContextMenu::Build(QMenu& menu, const State& state)
{
    using A = CFileManagerActions;
    A::AddTo(menu, {A::OpenWith, A::Cut, A::Copy, A::Paste, A::NewFolder, A::Properties});
    // AddTo takes no enabled flags, so they are set here, before the list's own commands join the
    // menu. The separator has no data and reads as id 0, which matches nothing; New Folder stays
    // enabled.
    for (QAction* action : menu.actions()) {
        const int id = action->data().toInt();
        if (id == A::Paste)
            action->setEnabled(state.CanPaste);
        else if (id == A::OpenWith || id == A::Cut || id == A::Copy || id == A::Properties)
            action->setEnabled(state.HasSelection);
    }
    using namespace ListCmd;
    add(menu, OpenFile, "&Open", state.HasSelection);
    add(menu, SelectAll, "Select &all\tCtrl+A", state.HasItems);
    menu.addSeparator();
    add(menu, PdfSettings, "PDF &settings...\tCtrl+S");
    menu.addSeparator();
    add(menu, BuildAll, "&Build all files to PDF", state.HasItems);
    add(menu, BuildSelected, "&Build selected files to PDF", state.HasSelection);
    menu.addSeparator();
    add(menu, FolderFilterOptions, "F&ile filter options...\tCtrl+I", state.HasRecords);
    menu.addSeparator();
    add(menu, MenuMoveUp, "Move &up\tCtrl+1", state.HasSelection);
    add(menu, MenuMoveDown, "Move &down\tCtrl+2", state.HasSelection);
    add(menu, MenuRemove, "&Remove from list\tCtrl+R", state.HasSelection);
    add(menu, Restore, "R&efresh\tF5");
    menu.addSeparator();
    add(menu, DeleteFiles, "&Delete files\tDel", state.HasSelection);
    add(menu, RenameFile, "&Rename file\tCtrl+N", state.HasSelection);
    menu.addSeparator();
    QMenu* sort = menu.addMenu(QStringLiteral("&Sort by"));
    const std::vector<SortCommandName> sorts = FolderSortCommands();
    for (int column = 0; column < int(sorts.size()); ++column) {
        QAction* action = add(*sort, sorts[size_t(column)].Command, sorts[size_t(column)].Text);
        action->setCheckable(true);
        // The position in FolderSortCommands is the column number, so reordering that list moves
        // the check mark; a SortColumn of -1 checks none.
        action->setChecked(column == state.SortColumn);
    }
    QMenu* view = menu.addMenu(QStringLiteral("&View as"));
    // Small icons are offered by the main window's menus only.
    const std::pair<int, const char*> views[] = {{0, "&Tiles"}, {2, "&List"}, {3, "&Details"}};
    // The mode indexes two arrays: the action carries the command from kViewCommands, while the
    // check mark compares the code from kViewCodes with the state.
    for (const auto& [mode, text] : views) {
        QAction* action = add(*view, kViewCommands[mode], text);
        action->setCheckable(true);
        action->setChecked(kViewCodes[mode] == state.ViewCommand);
    }
    QMenu* rotation = menu.addMenu(QStringLiteral("R&otation"));
    rotation->setObjectName(QStringLiteral("RotationMenu"));
    const std::pair<int, const char*> rotations[] = {
        {Rotate0, "&0 degrees"}, {Rotate90, "&90 degrees"}, {Rotate180, "&180 degrees"}, {Rotate270, "&270 degrees"}};
    // Without a selection the submenu still opens, with its four entries greyed.
    for (const auto& [id, text] : rotations)
        add(*rotation, id, text, state.HasSelection);
}
