#include "CFileBrowser.h"

#include "CAddressBar.h"
#include "CExplorerListView.h"
#include "CFileFilterDialog.h"
#include "CFileOperations.h"
#include "CFolderListingModel.h"
#include "CFolderTreeProxy.h"
#include "CFolderTreeView.h"
#include "CHistoryCombo.h"
#include "CMessageBox.h"
#include "CProfileStore.h"
#include "CShellItemModel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUrl>

namespace {

const QString kViewSection = QStringLiteral("Main Frame");
const QString kViewValue = QStringLiteral("ViewMode_FileListViewMode");

// The folder itself when it exists, else the nearest folder above it that does.
QString nearestExistingFolder(QString path)
{
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        if (path == QLatin1String("/"))
            return {};
        path = QFileInfo(path).path();
    }
    return path;
}

} // namespace

CFileBrowser::CFileBrowser(QObject* parent)
    : QObject(parent), m_model(new CShellItemModel(this)), m_listing(new CFolderListingModel(m_model, this)),
      m_tree(std::make_unique<CFolderTreeView>(m_model)), m_list(std::make_unique<CExplorerListView>(m_listing)),
      m_address(std::make_unique<CAddressBar>()), m_filterDialog(std::make_unique<CFileFilterDialog>())
{
    connect(m_tree.get(), &CFolderTreeView::folderSelected, this, &CFileBrowser::folderSelected);
    connect(m_tree.get(), &CFolderTreeView::selectPathFinished, this, [this](bool found) {
        if (!found) {
            // The walk stopped at the last folder it reached: that is shown instead.
            m_pending.reset();
            folderSelected(m_tree->CurrentSourceIndex());
        }
    });
    connect(m_tree.get(), &CFolderTreeView::userActed, this, [this] { m_pending.reset(); });
    connect(m_tree.get(), &CFolderTreeView::refreshRequested, this, &CFileBrowser::RefreshAll);
    connect(m_tree.get(), &QTreeView::expanded, this, [this](const QModelIndex& index) {
        watch(m_model->Node(m_tree->Proxy()->mapToSource(index))->Item.FullPath);
    });
    connect(m_listing, &CFolderListingModel::loaded, this, &CFileBrowser::listingLoaded);
    connect(m_listing, &CFolderListingModel::renameRequested, this, &CFileBrowser::RenameRow);
    connect(m_listing, &QAbstractItemModel::rowsInserted, this, &CFileBrowser::countsChanged);
    connect(m_listing, &QAbstractItemModel::rowsRemoved, this, &CFileBrowser::countsChanged);
    connect(m_listing, &QAbstractItemModel::modelReset, this, &CFileBrowser::countsChanged);
    connect(m_list->SelectionModel(), &QItemSelectionModel::selectionChanged, this, &CFileBrowser::countsChanged);
    connect(m_list.get(), &CExplorerListView::openRequested, this, &CFileBrowser::OpenRow);
    connect(m_list.get(), &CExplorerListView::upRequested, this, &CFileBrowser::GoUp);
    connect(m_list.get(), &CExplorerListView::refreshRequested, this, &CFileBrowser::RefreshAll);
    connect(m_list.get(), &CExplorerListView::deleteRequested, this, &CFileBrowser::TrashSelection);
    connect(m_list.get(), &CExplorerListView::renameRequested, this,
            [this] { m_list->EditRow(m_list->FocusedSelectedRow()); });
    connect(m_list.get(), &CExplorerListView::filterOptionsRequested, this, &CFileBrowser::RunFilterOptions);
    connect(m_list.get(), &CExplorerListView::tabPressed, this,
            [this] { m_address->GetHistoryCombo()->setFocus(Qt::TabFocusReason); });
    connect(m_address.get(), &CAddressBar::navigateRequested, this, &CFileBrowser::Navigate);
    connect(m_address.get(), &CAddressBar::tabPressed, this, [this] { m_tree->setFocus(Qt::TabFocusReason); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        m_changed.insert(path);
        m_mergeTimer.start();
    });
    m_mergeTimer.setSingleShot(true);
    m_mergeTimer.setInterval(150);
    connect(&m_mergeTimer, &QTimer::timeout, this, &CFileBrowser::mergeChangedFolders);
}

CFileBrowser::~CFileBrowser() = default;

void CFileBrowser::SetPendingFolder(std::optional<QString> folder)
{
    m_pending = std::move(folder);
}

void CFileBrowser::Navigate(const QString& path)
{
    const QString target = ShellNamespace::NormalisePath(path);
    m_pending = target;
    m_tree->SelectPath(target);
}

void CFileBrowser::folderSelected(const QModelIndex& sourceIndex)
{
    const ShellNode* node = m_model->Node(sourceIndex);
    if (!sourceIndex.isValid() || (!node->IsComputer() && node->Item.FullPath.isEmpty()))
        return;
    const QString path = node->IsComputer() ? QString() : node->Item.FullPath;
    if (m_pending && *m_pending != path)
        return; // a step on the way to the pending folder
    const bool selectFirst = m_selectAfterLoad.isEmpty();
    m_listing->SetFolder(sourceIndex); // a folder listed before is there at once
    if (selectFirst)
        m_list->SelectRow(0);
    m_address->ShowLocation(path.isEmpty() ? ShellNamespace::ComputerCaption() : path);
    if (!path.isEmpty())
        watch(path);
    emit folderShown(path);
    emit countsChanged();
}

void CFileBrowser::listingLoaded()
{
    if (!m_selectAfterLoad.isEmpty()) {
        const int row = m_listing->RowOfName(m_selectAfterLoad);
        m_list->SelectRow(row >= 0 ? row : 0);
        if (m_editAfterLoad && row >= 0)
            m_list->EditRow(row);
        m_selectAfterLoad.clear();
        m_editAfterLoad = false;
    } else if (m_list->SelectedRows().empty()) {
        m_list->SelectRow(0);
    }
    emit countsChanged();
}

void CFileBrowser::OpenRow(int row)
{
    if (row < 0 || row >= m_listing->rowCount())
        return;
    if (m_listing->IsParentRow(row)) {
        GoUp();
        return;
    }
    const DragDropFileItem& item = m_listing->Item(row);
    if (m_listing->IsFolderRow(row))
        Navigate(item.FullPath);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(item.FullPath));
}

void CFileBrowser::GoUp()
{
    if (m_listing->rowCount() > 0 && m_listing->IsParentRow(0)) {
        m_selectAfterLoad = QFileInfo(m_listing->CurrentFolder()).fileName();
        Navigate(m_listing->Item(0).FullPath);
        return;
    }
    Navigate(QString()); // a root, or Computer already: Computer
}

void CFileBrowser::RefreshAll()
{
    if (m_listing->IsComputer()) {
        m_model->ReloadFolder(m_listing->SourceFolder());
        Navigate(QString());
        return;
    }
    const QString current = m_listing->CurrentFolder();
    const int focused = m_list->FocusedSelectedRow();
    if (m_listing->rowCount() > 0)
        m_selectAfterLoad = m_listing->Item(focused >= 0 ? focused : 0).FileName;
    const QString existing = nearestExistingFolder(current);
    if (existing == current) {
        m_model->ReloadFolder(m_listing->SourceFolder());
    } else {
        const QModelIndex parent = loadedIndexOfPath(existing);
        if (parent.isValid())
            m_model->MergeFolder(parent);
    }
    Navigate(existing);
}

void CFileBrowser::showError(const QString& text, const QString& caption)
{
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = MessageIcon::Error;
    CMessageBox::Show(m_list.get(), request);
}

void CFileBrowser::RenameRow(int row, const QString& newName)
{
    if (row < 0 || row >= m_listing->rowCount() || m_listing->IsParentRow(row) || newName.isEmpty())
        return;
    const DragDropFileItem item = m_listing->Item(row);
    if (m_listing->IsComputer()) {
        showError(QStringLiteral("Can't rename ") + item.FileName);
        return;
    }
    const QString folder = m_listing->CurrentFolder();
    switch (CFileOperations::Rename(folder, item.FileName, newName)) {
    case CFileOperations::RenameResult::Renamed:
        m_selectAfterLoad = newName;
        m_model->MergeFolder(m_listing->SourceFolder());
        break;
    case CFileOperations::RenameResult::NotFound:
        showError(QStringLiteral("Path \"%1\" is not accessible").arg(item.FullPath));
        RefreshAll();
        break;
    default: showError(QStringLiteral("Can't rename ") + item.FullPath); break;
    }
}

void CFileBrowser::TrashSelection()
{
    if (m_listing->IsComputer())
        return;
    QStringList paths;
    for (int row : m_list->SelectedRows()) {
        if (!m_listing->IsParentRow(row))
            paths << m_listing->Item(row).FullPath;
    }
    if (paths.isEmpty())
        return;
    MessageRequest question;
    question.text = paths.size() == 1
                        ? QStringLiteral("Are you sure you want to move \"%1\" to the Trash?")
                              .arg(QFileInfo(paths.first()).fileName())
                        : QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(paths.size());
    question.caption = QStringLiteral("Delete");
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    if (CMessageBox::Show(m_list.get(), question).result != MessageResult::Yes)
        return;
    const auto failures = CFileOperations::MoveToTrash(paths);
    if (!failures.empty()) {
        QString text = QStringLiteral("These items were not moved to the Trash and are still in place:");
        for (const auto& failure : failures)
            text += QStringLiteral("\n%1: %2").arg(failure.Path, failure.Reason);
        showError(text, QStringLiteral("Delete"));
    }
    if (static_cast<qsizetype>(failures.size()) < paths.size())
        m_model->MergeFolder(m_listing->SourceFolder());
}

void CFileBrowser::NewFolder()
{
    if (m_listing->IsComputer() || m_listing->CurrentFolder().isEmpty())
        return;
    QString reason;
    const QString name = CFileOperations::MakeNewFolder(m_listing->CurrentFolder(), &reason);
    if (name.isEmpty()) {
        showError(QStringLiteral("Can't create a new folder in \"%1\". %2").arg(m_listing->CurrentFolder(), reason));
        return;
    }
    m_selectAfterLoad = name;
    m_editAfterLoad = true;
    m_model->MergeFolder(m_listing->SourceFolder());
}

void CFileBrowser::copyFilterFromDialog()
{
    CFileTypeFilter& filter = m_listing->Filter();
    filter.SetShowAll(m_filterDialog->IsShowAllFiles());
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        filter.SetShowsType(static_cast<CFileTypeFilter::Type>(type), m_filterDialog->TypeFlags()[type] != 0);
    m_listing->SetFilterAutomatically(m_filterDialog->GetFilterAutomatically() != 0);
}

void CFileBrowser::RunFilterOptions()
{
    if (m_filterDialog->DoModal() != QDialog::Accepted)
        return;
    copyFilterFromDialog();
    m_listing->SetFolder(m_listing->SourceFolder());
}

void CFileBrowser::SetShowPdfOnly(bool on)
{
    m_filterDialog->SetFilterType(on ? 1 : 0);
    m_filterDialog->SetShowJPG(0);
    m_filterDialog->SetShowJP2(0);
    m_filterDialog->SetShowTIF(0);
    m_filterDialog->SetShowBMP(0);
    m_filterDialog->SetShowPNG(0);
    m_filterDialog->SetShowGIF(0);
    m_filterDialog->SetShowPDF(on ? 1 : 0);
    m_filterDialog->SetFilterAutomatically(1);
    m_filterDialog->SetAutoFilterOptionEnabled(1);
    copyFilterFromDialog();
    if (m_listing->SourceFolder().isValid())
        m_listing->SetFolder(m_listing->SourceFolder());
}

void CFileBrowser::LoadState()
{
    m_filterDialog->LoadSettings(QStringLiteral("File Filter"), QStringLiteral("Criteria"));
    copyFilterFromDialog();
    const int command = CProfileStore::current().GetProfileInt(kViewSection, kViewValue, 0);
    m_list->SetViewMode(CExplorerListView::ViewModeFromCommand(command));
    m_address->LoadHistory();
}

void CFileBrowser::SaveState() const
{
    m_filterDialog->SaveSettings();
    CProfileStore::current().WriteProfileInt(kViewSection, kViewValue, m_list->GetViewModeCommand());
    m_address->SaveExistingHistory();
}

int CFileBrowser::SelectedFileCount() const
{
    return static_cast<int>(GetSelectedItemIndexes().size());
}

quint64 CFileBrowser::SelectedFileSize() const
{
    quint64 total = 0;
    for (int row : GetSelectedItemIndexes())
        total += m_listing->Item(row).Size;
    return total;
}

QString CFileBrowser::GetFileFilter() const
{
    return m_listing->Filter().Extensions();
}

std::vector<int> CFileBrowser::GetAllItemIndexes() const
{
    return m_listing->AllItemIndexes();
}

std::vector<int> CFileBrowser::GetSelectedItemIndexes() const
{
    std::vector<int> rows;
    for (int row : m_list->SelectedRows()) {
        if (!m_listing->IsFolderRow(row))
            rows.push_back(row);
    }
    return rows;
}

DragDropFileItem CFileBrowser::GetBuildItem(int position) const
{
    if (position < 0 || position >= m_listing->rowCount())
        return {};
    return m_listing->Item(position);
}

QString CFileBrowser::GetCurrentFolder() const
{
    return m_listing->CurrentFolder();
}

void CFileBrowser::watch(const QString& folder)
{
    if (!folder.isEmpty() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

QModelIndex CFileBrowser::loadedIndexOfPath(const QString& path) const
{
    const ShellNode* node = m_model->Node(m_model->index(0, 0));
    const ShellItemIdList idList = ShellNamespace::IdListFromPath(path);
    for (const ShellItemId& id : idList.Items()) {
        const ShellNode* next = nullptr;
        for (const auto& child : node->Children) {
            const ShellItemId own = child->IdList.GetLastItemId();
            if (own.kind == id.kind && own.Name == id.Name)
                next = child.get();
        }
        if (!next)
            return {};
        node = next;
    }
    return m_model->IndexOf(node);
}

void CFileBrowser::mergeChangedFolders()
{
    const QSet<QString> changed = std::exchange(m_changed, {});
    for (const QString& path : changed) {
        if (path == m_listing->CurrentFolder())
            m_model->MergeFolder(m_listing->SourceFolder());
        const QModelIndex index = loadedIndexOfPath(path);
        if (index.isValid() && index != m_listing->SourceFolder())
            m_model->MergeFolder(index);
    }
}
