#include "browser/CFolderTreeView.h"

#include "filelists/CFileDragDrop.h"

#include <QDropEvent>

#include "browser/CFolderTreeProxy.h"
#include "browser/CShellItemModel.h"
#include "controls/dialogs/CMessageBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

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
    // Deep folders make the tree wider than its pane: it scrolls sideways
    // rather than cut the names off; the column fills at least the pane.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_model, &CShellItemModel::folderLoaded, this, &CFolderTreeView::folderLoaded);
    // The expand arrows are laid out with the rows: known subfolders lay them out again.
    connect(m_model, &CShellItemModel::subfoldersKnown, this, [this] { scheduleDelayedItemsLayout(); });
    // A folder found not to answer closes, and opening it again closes it.
    connect(m_model, &CShellItemModel::dataChanged, this,
            [this](const QModelIndex& first) { closeLaterIfNotResponding(m_proxy->mapFromSource(first)); });
    connect(this, &QTreeView::expanded, this, &CFolderTreeView::closeLaterIfNotResponding);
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
    showName(proxyIndex);
    emit selectPathFinished(found);
}

bool CFolderTreeView::waitsUnlisted(const QModelIndex& index) const
{
    const ShellNode* node = m_model->Node(m_proxy->mapToSource(index));
    return index.isValid() && node->NotResponding && node->State != ShellNode::FetchState::Done;
}

void CFolderTreeView::closeLaterIfNotResponding(const QModelIndex& index)
{
    if (!waitsUnlisted(index))
        return;
    // Not inside the expansion or the change that told of it.
    QTimer::singleShot(0, this, [this, folder = QPersistentModelIndex(index)] {
        if (!waitsUnlisted(folder))
            return;
        collapse(folder);
        // The view took the empty branch for a folder without subfolders:
        // laid out again, it draws the expand button as the model has it.
        scheduleDelayedItemsLayout();
    });
}

void CFolderTreeView::showName(const QModelIndex& index)
{
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    // The expand arrow, the icon and the whole name; without room for all,
    // the icon and the name, or the name's start when even that is too wide.
    const int arrowLeft = rect.left() - indentation();
    const int nameRight = rect.left() + sizeHintForIndex(index).width();
    const int width = viewport()->width();
    int shift = 0;
    if (nameRight - arrowLeft > width)
        shift = nameRight - rect.left() <= width ? nameRight - width : rect.left();
    else if (arrowLeft < 0)
        shift = arrowLeft;
    else if (nameRight > width)
        shift = nameRight - width;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
}

void CFolderTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    header()->setMinimumSectionSize(viewport()->width());
}

void CFolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        emit folderSelected(m_proxy->mapToSource(current));
}

bool CFolderTreeView::event(QEvent* event)
{
    // Tab leads to the next pane of the window, which the window decides,
    // not to the next widget in the order they were made.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            emit userActed();
            emit tabPressed();
            return true;
        }
    }
    return QTreeView::event(event);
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
    // A right click offers the folder's menu; the selection stays where it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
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
