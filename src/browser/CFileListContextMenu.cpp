#include "CFileListContextMenu.h"

#include "CFileManagerActions.h"

#include <QMenu>

namespace {

QAction* add(QMenu& menu, int id, const char* text, bool enabled = true)
{
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

const std::pair<int, const char*> kSortCommands[] = {{32806, "&Name"},
                                                     {32808, "&Size"},
                                                     {32810, "&Type"},
                                                     {32812, "&Modified time"},
                                                     {32814, "&Rotation degree"},
                                                     {32813, "PDF &pages"},
                                                     {32815, "PDF &security status"},
                                                     {32915, "PDF &title"},
                                                     {32918, "PDF &author"},
                                                     {32921, "PDF &subject"},
                                                     {32925, "PDF &keywords"}};

} // namespace

void CFileListContextMenu::Build(QMenu& menu, const State& state)
{
    using A = CFileManagerActions;
    A::AddTo(menu, {A::OpenWith, A::Cut, A::Copy, A::Paste, A::NewFolder, A::Properties});
    for (QAction* action : menu.actions()) {
        const int id = action->data().toInt();
        if (id == A::Paste)
            action->setEnabled(state.CanPaste);
        else if (id == A::OpenWith || id == A::Cut || id == A::Copy || id == A::Properties)
            action->setEnabled(state.HasSelection);
    }
    add(menu, 1122, "&Open", state.HasSelection);
    add(menu, 32784, "Select &all\tCtrl+A", state.HasItems);
    menu.addSeparator();
    add(menu, 1114, "PDF &settings...\tCtrl+S");
    menu.addSeparator();
    add(menu, 32786, "&Build all files to PDF", state.HasItems);
    add(menu, 32788, "&Build selected files to PDF", state.HasSelection);
    menu.addSeparator();
    add(menu, 1092, "F&ile filter options...\tCtrl+I", state.HasRecords);
    menu.addSeparator();
    add(menu, 1094, "Move &up\tCtrl+1", state.HasSelection);
    add(menu, 1096, "Move &down\tCtrl+2", state.HasSelection);
    add(menu, 1098, "&Remove from list\tCtrl+R", state.HasSelection);
    add(menu, 32785, "R&efresh\tF5");
    menu.addSeparator();
    add(menu, 32802, "&Delete files\tDel", state.HasSelection);
    add(menu, 32804, "&Rename file\tCtrl+N", state.HasSelection);
    menu.addSeparator();
    QMenu* sort = menu.addMenu(QStringLiteral("&Sort by"));
    for (int column = 0; column < 11; ++column) {
        QAction* action = add(*sort, kSortCommands[column].first, kSortCommands[column].second);
        action->setCheckable(true);
        action->setChecked(column == state.SortColumn);
    }
    QMenu* view = menu.addMenu(QStringLiteral("&View as"));
    const std::pair<int, const char*> views[] = {{32824, "&Tiles"}, {32828, "&List"}, {32830, "&Details"}};
    for (const auto& [id, text] : views) {
        QAction* action = add(*view, id, text);
        action->setCheckable(true);
        action->setChecked(id - 8 == state.ViewCommand);
    }
    QMenu* rotation = menu.addMenu(QStringLiteral("R&otation"));
    rotation->setObjectName(QStringLiteral("RotationMenu"));
    const std::pair<int, const char*> rotations[] = {
        {32792, "&0 degrees"}, {32794, "&90 degrees"}, {32796, "&180 degrees"}, {32798, "&270 degrees"}};
    for (const auto& [id, text] : rotations)
        add(*rotation, id, text, state.HasSelection);
}
