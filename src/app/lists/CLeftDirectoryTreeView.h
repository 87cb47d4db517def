#pragma once

#include "app/frame/CPaneView.h"

#include <QPointer>

#include "browser/CFolderTreeView.h"

// The folders tree pane, left in the inner splitter: it holds the
// browser's folder tree.
class CLeftDirectoryTreeView : public CPaneView
{
    Q_OBJECT

public:
    explicit CLeftDirectoryTreeView(QWidget* parent = nullptr);

    // Puts the browser's tree into the pane.
    void SetFolderTree(CFolderTreeView* tree);
    CFolderTreeView* FolderTree() const { return m_treeView; }

    // Opens `path` in the tree (empty: the computer's volumes). The file
    // list shows it when it is the list's pending folder.
    void SelectPath(const QString& path);
    QString SelectedPath() const { return m_selectedPath; }

signals:
    void PathSelected(const QString& path);

private:
    QPointer<CFolderTreeView> m_treeView;
    QString m_selectedPath;
};
