#pragma once

#include "CPaneView.h"

// The folders tree pane, left in the inner splitter.
class CLeftDirectoryTreeView : public CPaneView
{
    Q_OBJECT

public:
    explicit CLeftDirectoryTreeView(QWidget* parent = nullptr);

    // Opens `path` in the tree (empty: the computer's volumes).
    void SelectPath(const QString& path);
    QString SelectedPath() const { return m_selectedPath; }

signals:
    void PathSelected(const QString& path);

private:
    QString m_selectedPath;
};
