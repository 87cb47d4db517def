/*
 * Keeps the selected path, stored before PathSelected goes out so that slots read the new one.
 */
#include "CLeftDirectoryTreeView.h"

CLeftDirectoryTreeView::CLeftDirectoryTreeView(QWidget* parent)
    : CPaneView(parent)
{
    setObjectName(QStringLiteral("FolderTree"));
}

void CLeftDirectoryTreeView::SelectPath(const QString& path)
{
    m_selectedPath = path;
    emit PathSelected(path);
}
