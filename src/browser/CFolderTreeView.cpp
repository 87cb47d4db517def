#include "CFolderTreeView.h"

#include "CFileDragDrop.h"

#include <QDropEvent>

#include "CFolderTreeProxy.h"
#include "CMessageBox.h"
#include "CShellItemModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

bool matches(const ShellNode* node, const ShellItemId& id)
{
    const ShellItemId own = node->IdList.GetLastItemId();
    return own.kind == id.kind && own.Name == id.Name;
}

} // namespace

CFolderTreeView::CFolderTreeView(CShellItemModel* model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
    , m_proxy(new CFolderTreeProxy(model, this))
{
    setModel(m_proxy);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    connect(m_model, &CShellItemModel::folderLoaded, this, &CFolderTreeView::folderLoaded);
    expand(m_proxy->index(0, 0));
}

CFolderTreeView::~CFolderTreeView() = default;

QModelIndex CFolderTreeView::CurrentSourceIndex() const
{
    return m_proxy->mapToSource(currentIndex());
}

void CFolderTreeView::SelectPath(const QString& path)
{
    m_targetPath = path;
    m_target = path.isEmpty() ? ShellItemIdList::Computer() : ShellNamespace::IdListFromPath(path);
    m_mergedSerial = 0;
    continueSelect();
}

void CFolderTreeView::continueSelect()
{
    ShellNode* node = m_model->Node(m_model->index(0, 0)); // the desktop
    m_waitingFor = QModelIndex();
    for (const ShellItemId& id : m_target.Items()) {
        const QModelIndex nodeIndex = m_model->IndexOf(node);
        ShellNode* next = nullptr;
        for (const auto& child : node->Children) {
            if (matches(child.get(), id)) {
                next = child.get();
                break;
            }
        }
        if (next) {
            node = next;
            continue;
        }
        if (node->State != ShellNode::FetchState::Done || m_mergedSerial != node->Serial) {
            // Not listed yet, or listed before the folder was made: wait for a listing.
            m_waitingFor = nodeIndex;
            if (node->State == ShellNode::FetchState::Done) {
                m_mergedSerial = node->Serial;
                m_model->MergeFolder(nodeIndex);
            } else {
                m_model->fetchMore(nodeIndex);
            }
            return;
        }
        finishSelect(nodeIndex, false);
        return;
    }
    finishSelect(m_model->IndexOf(node), true);
}

void CFolderTreeView::folderLoaded(const QModelIndex& sourceIndex)
{
    if (!m_target.IsDesktop() && m_waitingFor.isValid() && sourceIndex == m_waitingFor)
        continueSelect();
}

void CFolderTreeView::finishSelect(const QModelIndex& sourceIndex, bool found)
{
    const QString path = m_targetPath;
    m_target = ShellItemIdList();
    m_waitingFor = QModelIndex();
    if (!found) {
        MessageRequest request;
        request.text = QStringLiteral("Path \"%1\" is not accessible").arg(path);
        request.caption = QStringLiteral("Error");
        request.icon = MessageIcon::Error;
        CMessageBox::Show(this, request);
    }
    const QModelIndex proxyIndex = m_proxy->mapFromSource(sourceIndex);
    // Selecting again reports the folder again, even when it was selected.
    if (proxyIndex == currentIndex())
        emit folderSelected(sourceIndex);
    else
        setCurrentIndex(proxyIndex);
    expand(proxyIndex);
    scrollTo(proxyIndex, QAbstractItemView::PositionAtTop);
    emit selectPathFinished(found);
}

void CFolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        emit folderSelected(m_proxy->mapToSource(current));
}

void CFolderTreeView::keyPressEvent(QKeyEvent* event)
{
    emit userActed();
    if (event->key() == Qt::Key_F5) {
        emit refreshRequested();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CFolderTreeView::mousePressEvent(QMouseEvent* event)
{
    emit userActed();
    QTreeView::mousePressEvent(event);
}

void CFolderTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex at = indexAt(event->pos());
    if (!at.isValid())
        return;
    emit contextMenuRequestedAt(m_proxy->mapToSource(at), event->globalPos());
}

void CFolderTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    QString target;
    CFileDragDrop::HandleNavigationDrop(event, nullptr, target);
}

void CFolderTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QString target;
    CFileDragDrop::HandleNavigationDrop(event, nullptr, target);
}

void CFolderTreeView::dropEvent(QDropEvent* event)
{
    QString target;
    CFileDragDrop::HandleNavigationDrop(event, nullptr, target);
    if (!target.isEmpty())
        emit dropNavigateRequested(target);
}
