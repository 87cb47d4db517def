/*
 * Describes a row of buttons to CMainToolBar as a table and keeps two check states in the profile.
 * A loader has to run first: it notes the section and name, and the matching saver writes the
 * button's state back to that place. Loading returns the value but does not touch the button;
 * SetChecked() does that.
 */
#include "app/frame/CFolderToolBar.h"

#include "app/frame/CommandIds.h"
#include "platform/CProfileStore.h"

#include <QAction>

CFolderToolBar::CFolderToolBar(QWidget* parent)
    : CMainToolBar(1004,
                   {{0, Cmd::UpOneLevel, TBSTYLE_BUTTON},
                    {-1, 0, 0},
                    {1, Cmd::ShowFolders, TBSTYLE_CHECK},
                    {2, Cmd::Views, BTNS_WHOLEDROPDOWN},
                    {-1, 0, 0},
                    {3, Cmd::Sort, TBSTYLE_DROPDOWN},
                    {4, Cmd::Filter, TBSTYLE_DROPDOWN},
                    {-1, 0, 0},
                    {5, Cmd::MoveUp, TBSTYLE_BUTTON},
                    {6, Cmd::MoveDown, TBSTYLE_BUTTON},
                    {7, Cmd::Remove, TBSTYLE_BUTTON},
                    {8, Cmd::RefreshButton, TBSTYLE_BUTTON},
                    {-1, 0, 0},
                    {9, Cmd::ShowPDFOnly, TBSTYLE_CHECK}},
                   parent)
{
    setObjectName(QStringLiteral("FolderToolBar"));
}

int CFolderToolBar::Load(StoredCheck& stored, const QString& section, const QString& name, int defaultValue)
{
    // Returns before stored is changed, so a location noted by an earlier call stays in force.
    if (section.isEmpty() || name.isEmpty())
        return 0;
    stored.section = section;
    stored.name = name;
    stored.value = CProfileStore::Current().GetProfileInt(section, name, defaultValue);
    return stored.value;
}

void CFolderToolBar::Save(StoredCheck& stored, int command)
{
    // Load() sets section and name together and never empty, so testing one is enough.
    if (stored.section.isEmpty())
        return;
    stored.value = IsChecked(command) ? 1 : 0;
    CProfileStore::Current().WriteProfileInt(stored.section, stored.name, stored.value);
}

int CFolderToolBar::LoadShowFoldersTree(const QString& section, const QString& name)
{
    // Without a stored value the folders tree counts as shown, whereas the PDF filter below counts
    // as off.
    return Load(m_showFoldersTree, section, name, 1);
}

int CFolderToolBar::LoadShowPDFFiles(const QString& section, const QString& name)
{
    return Load(m_showPDFFiles, section, name, 0);
}

void CFolderToolBar::SaveShowFoldersTree()
{
    Save(m_showFoldersTree, Cmd::ShowFolders);
}

void CFolderToolBar::SaveShowPDFFiles()
{
    Save(m_showPDFFiles, Cmd::ShowPDFOnly);
}

bool CFolderToolBar::IsChecked(int command) const
{
    const QAction* action = CommandAction(command);
    return action && action->isChecked();
}

void CFolderToolBar::SetChecked(int command, bool checked)
{
    // Sets the mark only: QAction emits toggled here but not triggered, so a caller that also
    // wants the command must run it.
    if (QAction* action = CommandAction(command))
        action->setChecked(checked);
}
