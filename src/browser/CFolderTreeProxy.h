#pragma once

#include <QSortFilterProxyModel>

class CShellItemModel;

// The folder tree's view of the shell model: folders only, in natural order
// (the desktop's own items keep theirs), dot folders dimmed, links marked.
// A folder of a removable, network or optical volume keeps its expand
// button when it turned out to have no subfolders; others lose it. A local
// folder not listed yet shows the button only while a probe of the file
// system has not found it without subfolders.
class CFolderTreeProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CFolderTreeProxy(CShellItemModel* source, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    CShellItemModel* ShellModel() const { return m_source; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    CShellItemModel* m_source;
};
