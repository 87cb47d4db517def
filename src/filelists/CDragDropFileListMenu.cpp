/*
 * Fills a file list's menu from that list's configuration. Build walks Config().Menu in order and
 * turns each entry into a separator, a submenu or a single command. Every command action carries
 * its command number as data, by which a triggered action can be told apart. Enabled and checked
 * states are read from the list once, while building, so a menu kept for later would show old
 * states.
 */
#include "filelists/CDragDropFileListMenu.h"

#include "filelists/CFileListView.h"

#include <QMenu>

namespace {

// The part after the tab is only shown in the menu's shortcut column; it registers no key. A
// command without a case gets an empty text.
QString commandText(int command)
{
    using namespace ListCmd;
    switch (command) {
    case AddFiles: return QStringLiteral("&Add files\tCtrl+F");
    case AddFolders: return QStringLiteral("&Add folders\tCtrl+D");
    case OpenFile: return QStringLiteral("&Open file");
    case OpenLocation: return QStringLiteral("&Open source file location");
    case SelectAll: return QStringLiteral("Select &all\tCtrl+A");
    case InvertSelection: return QStringLiteral("Invert selection\tCtrl+W");
    case PdfSettings: return QStringLiteral("PDF &settings...\tCtrl+S");
    case BuildAll: return QStringLiteral("&Build all files to PDF");
    case BuildSelected: return QStringLiteral("&Build selected files to PDF");
    case FilterOptions: return QStringLiteral("F&ile filter options...\tCtrl+I");
    case MoveUp: return QStringLiteral("Move &up\tCtrl+1");
    case MoveDown: return QStringLiteral("Move &down\tCtrl+2");
    case Remove: return QStringLiteral("&Remove from list\tCtrl+R");
    case Restore: return QStringLiteral("R&estore file list\tF5");
    case Clear: return QStringLiteral("C&lear list\tCtrl+L");
    case Rotate0: return QStringLiteral("&0 degrees");
    case Rotate90: return QStringLiteral("&90 degrees");
    case Rotate180: return QStringLiteral("&180 degrees");
    case Rotate270: return QStringLiteral("&270 degrees");
    default: return {};
    }
}

void addCommand(QMenu& menu, const CFileListView& list, int command, const QString& text)
{
    QAction* action = menu.addAction(text);
    action->setData(command);
    action->setEnabled(list.IsCommandEnabled(command));
    // A column of 0 or more marks a sort command, and only those become checkable; for the others
    // the checked state is never asked.
    if (list.Config().ColumnOfSortCommand(command) >= 0) {
        action->setCheckable(true);
        action->setChecked(list.IsCommandChecked(command));
    }
}

} // namespace

void CDragDropFileListMenu::Build(QMenu& menu, const CFileListView& list)
{
    using namespace ListCmd;
    for (int entry : list.Config().Menu) {
        if (entry == Separator) {
            menu.addSeparator();
        } else if (entry == SortMenu) {
            QMenu* sort = menu.addMenu(QStringLiteral("&Sort by"));
            sort->setObjectName(QStringLiteral("SortByMenu"));
            for (const FileListSortCommand& command : list.Config().SortCommands) {
                // A sort command without a menu text is left out of the submenu.
                if (!command.MenuText.isEmpty())
                    addCommand(*sort, list, command.Command, command.MenuText);
            }
        } else if (entry == RotationMenu) {
            QMenu* rotation = menu.addMenu(QStringLiteral("R&otation"));
            rotation->setObjectName(QStringLiteral("RotationMenu"));
            for (int command : {Rotate0, Rotate90, Rotate180, Rotate270})
                addCommand(*rotation, list, command, commandText(command));
        } else {
            const auto own = list.Config().MenuTexts.find(entry);
            // The list's own text wins over the built-in one. This holds for direct entries only:
            // the rotation submenu always uses the built-in texts.
            addCommand(menu, list, entry, own != list.Config().MenuTexts.end() ? own->second : commandText(entry));
        }
    }
}
