/*
 * Narrows the shell model to the folder tree's rows: it filters, orders and decorates them by
 * looking up the ShellNode behind each index. The constructor switches sorting on once, and the
 * order then follows changes in the source. Whether a folder can be expanded depends on whether
 * the source has listed it yet.
 */
#include "browser/CFolderTreeProxy.h"

#include "browser/CShellItemModel.h"

#include <QApplication>
#include <QCollator>
#include <QIcon>
#include <QPainter>
#include <QPalette>

namespace {

// The icon with a small arrow in its lower left corner.
QIcon withLinkEmblem(const QIcon& icon)
{
    QPixmap pixmap = icon.pixmap(16, 16);
    if (pixmap.isNull())
        return icon;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 8, 8, 8);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // The half-pixel inset keeps the one-pixel outline inside the box: x from 0.5 to 7.5, y from
    // 8.5 to 15.5.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.drawLine(QPointF(2, 14), QPointF(6, 10));
    painter.drawLine(QPointF(3.5, 10), QPointF(6, 10));
    painter.drawLine(QPointF(6, 10), QPointF(6, 12.5));
    return QIcon(pixmap);
}

} // namespace

CFolderTreeProxy::CFolderTreeProxy(CShellItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    // Dynamic sorting only maintains an order already asked for; without this call lessThan would
    // not be used.
    sort(0);
}

bool CFolderTreeProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const ShellNode* node = m_source->Node(m_source->index(sourceRow, 0, sourceParent));
    return node && node->IsFolder();
}

bool CFolderTreeProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const ShellNode* a = m_source->Node(left);
    const ShellNode* b = m_source->Node(right);
    const bool entries = a->IdList.GetLastItemId().kind == ShellItemId::Kind::Entry
                         && b->IdList.GetLastItemId().kind == ShellItemId::Kind::Entry;
    // Unless both are directory entries, the source order decides.
    if (!entries)
        return a->Row < b->Row;
    static const QCollator natural = [] {
        QCollator c;
        // Digits compare as numbers, so "file2" comes before "file10".
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = natural.compare(a->Item.FileName, b->Item.FileName);
    // Names that differ only in case, such as "Docs" and "docs", tie in the collator; the plain
    // comparison gives them a fixed order.
    return order != 0 ? order < 0 : a->Item.FileName < b->Item.FileName;
}

QVariant CFolderTreeProxy::data(const QModelIndex& index, int role) const
{
    const ShellNode* node = m_source->Node(mapToSource(index));
    if (role == Qt::ForegroundRole && (node->Item.Attributes & ShellAttributes::kHidden))
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    if (role == Qt::DisplayRole && node->NotResponding)
        return QSortFilterProxyModel::data(index, role).toString() + QStringLiteral(" (not responding)");
    if (role == Qt::DecorationRole && (node->Item.Attributes & ShellAttributes::kLink))
        return withLinkEmblem(QSortFilterProxyModel::data(index, role).value<QIcon>());
    return QSortFilterProxyModel::data(index, role);
}

bool CFolderTreeProxy::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return true;
    const QModelIndex source = mapToSource(parent);
    // Before listing, the row count proves nothing, so the button shows unless subfolders are
    // ruled out or the source reports no children.
    if (!m_source->IsLoaded(source))
        return m_source->Node(source)->HasSubfolders != ShellNode::Subfolders::No && m_source->hasChildren(source);
    if (rowCount(parent) > 0)
        return true;
    return m_source->Node(source)->VolumeKind != ShellVolume::Kind::Local;
}
