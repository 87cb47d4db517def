/*
 * Holds the browser's folder tree in a pane and remembers the last path selected through it, with
 * or without a tree.
 */
#include "app/lists/CLeftDirectoryTreeView.h"

#include "browser/CFolderTreeView.h"
#include "platform/ShellNamespace.h"

CLeftDirectoryTreeView::CLeftDirectoryTreeView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FolderTree"));
}

void CLeftDirectoryTreeView::SetFolderTree(CFolderTreeView* tree)
{
    m_treeView = tree;
    SetContent(tree);
}

void CLeftDirectoryTreeView::SelectPath(const QString& path)
{
    // The empty path stands for the computer, so it is not normalised.
    m_selectedPath = path.isEmpty() ? path : ShellNamespace::NormalisePath(path);
    if (m_treeView)
        m_treeView->SelectPath(m_selectedPath);
    emit PathSelected(m_selectedPath);
}
