#include "controls/dialogs/CFileDialogListModel.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/CVolumeSizes.h"
#include "platform/ShellNamespace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The listings of every file dialog, owned by the application: a dialog
// that goes leaves a listing that is merely slow to end by itself (it is
// cancelled), and one held by a disk that does not answer to the stuck
// rule, at the program's end rather than at the dialog's close.
class Listers : public QObject
{
public:
    using QObject::QObject;
    CDetachedWorkers workers{this};

    static CDetachedWorkers& Instance()
    {
        static QPointer<Listers> listers;
        if (!listers)
            listers = new Listers(QCoreApplication::instance());
        return listers->workers;
    }
};

// Folders first, then by name without regard to case.
bool listsBefore(const CFileDialogListModel::Entry& a, const CFileDialogListModel::Entry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
}

} // namespace

CFileDialogListModel::CFileDialogListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_loadingDelay.setSingleShot(true);
    m_loadingDelay.setInterval(kLoadingNoteDelayMs);
    connect(&m_loadingDelay, &QTimer::timeout, this, [this] {
        if (m_progress == Progress::Waiting)
            setProgress(Progress::Listing);
    });
    m_answerBound.setSingleShot(true);
    m_answerBound.setInterval(CVolumeSizes::kAnswerBoundMs);
    connect(&m_answerBound, &QTimer::timeout, this, [this] {
        if (m_progress == Progress::Waiting || m_progress == Progress::Listing)
            setProgress(Progress::NotResponding);
    });
}

CFileDialogListModel::~CFileDialogListModel()
{
    if (m_cancel)
        *m_cancel = true;
}

void CFileDialogListModel::SetFolder(const QString& folder)
{
    beginResetModel();
    m_folder = folder;
    m_all.clear();
    m_rows.clear();
    m_icons.clear();
    m_unreadable = false;
    endResetModel();
    startListing();
}

void CFileDialogListModel::startListing()
{
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 serial = ++m_serial;
    setProgress(Progress::Waiting);
    m_loadingDelay.start();
    m_answerBound.start();
    checkResponding();
    QPointer<CFileDialogListModel> self(this);
    const QString folder = m_folder;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    const bool started = Listers::Instance().Start(
        folder, [self, serial, folder, cancel](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            auto entries = std::make_shared<std::vector<Entry>>();
            const bool ok = ShellNamespace::ListFolder(
                folder, true,
                [&entries](std::vector<ShellChild>&& batch) {
                    for (const ShellChild& child : batch) {
                        if (!(child.Attributes & ShellAttributes::kHidden))
                            entries->push_back({child.DisplayName, (child.Attributes & ShellAttributes::kFolder) != 0});
                    }
                },
                cancel.get());
            if (*cancel)
                return;
            // Sorted here, so that a large folder is not sorted on the GUI thread.
            std::sort(entries->begin(), entries->end(), listsBefore);
            post([self, serial, entries, ok] {
                if (self)
                    self->receive(serial, entries, ok);
            });
        });
    // No thread: shown as a folder that does not answer, this time.
    if (!started)
        setProgress(Progress::NotResponding);
}

void CFileDialogListModel::checkResponding()
{
    // A folder on a disk known not to answer says so at once.
    if (!m_folder.isEmpty() && CBoundedPathQuery::MeetsASilentVolume(m_folder))
        setProgress(Progress::NotResponding);
}

void CFileDialogListModel::receive(quint64 serial, const std::shared_ptr<std::vector<Entry>>& entries, bool ok)
{
    if (serial != m_serial)
        return;
    m_loadingDelay.stop();
    m_answerBound.stop();
    beginResetModel();
    m_all = std::move(*entries);
    m_unreadable = !ok;
    rebuildRows();
    endResetModel();
    setProgress(Progress::Listed);
    emit FolderListed(m_folder, ok);
}

void CFileDialogListModel::setProgress(Progress progress)
{
    if (std::exchange(m_progress, progress) != progress)
        emit ProgressChanged();
}

QString CFileDialogListModel::ProgressText() const
{
    switch (m_progress) {
    case Progress::Listing: return QStringLiteral("Loading…");
    case Progress::NotResponding: return QStringLiteral("Not responding");
    case Progress::Listed:
    case Progress::Waiting: break;
    }
    return {};
}

void CFileDialogListModel::SetNamePatterns(const QStringList& patterns)
{
    m_patterns.clear();
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) {
            m_patterns.clear();
            break;
        }
        m_patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    }
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void CFileDialogListModel::SetFoldersOnly(bool on)
{
    if (m_foldersOnly == on)
        return;
    m_foldersOnly = on;
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void CFileDialogListModel::SetTypedPrefix(const QString& prefix)
{
    m_typedPrefix = prefix;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {TypedRole});
}

bool CFileDialogListModel::shows(const Entry& entry) const
{
    if (entry.folder)
        return true;
    if (m_foldersOnly)
        return false;
    return m_patterns.empty() || std::any_of(m_patterns.cbegin(), m_patterns.cend(), [&](const auto& pattern) {
               return pattern.match(entry.name).hasMatch();
           });
}

void CFileDialogListModel::rebuildRows()
{
    m_rows.clear();
    for (const Entry& entry : m_all) {
        if (shows(entry))
            m_rows.push_back(&entry);
    }
}

int CFileDialogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CFileDialogListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = *m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return entry.name;
    case Qt::DecorationRole: return iconOf(entry);
    case PathRole: return m_folder.endsWith(u'/') ? m_folder + entry.name : m_folder + u'/' + entry.name;
    case FolderRole: return entry.folder;
    case TypedRole: return m_typedPrefix + entry.name + (entry.folder ? QStringLiteral("/") : QString());
    default: return {};
    }
}

QIcon CFileDialogListModel::iconOf(const Entry& entry) const
{
    // A type is found by matching the name against every known pattern:
    // once per entry, not at each paint.
    auto icon = m_icons.constFind(entry.name);
    if (icon == m_icons.constEnd())
        icon = m_icons.insert(entry.name, CFileNameIconProvider::IconOfEntry(entry.name, entry.folder));
    return *icon;
}

int CFileDialogListModel::RowOfName(const QString& name) const
{
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Entry* entry) { return entry->name == name; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

void CFileDialogListModel::FindDesktop(QObject* context, std::function<void(const QString&)> found)
{
    QPointer<QObject> receiver(context);
    const QString home = QDir::homePath();
    Listers::Instance().Start(
        home, [receiver, found = std::move(found), home](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            const QString desktop = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
            if (desktop.isEmpty() || desktop == QDir::cleanPath(home) || !QFileInfo(desktop).isDir())
                return;
            post([receiver, found, desktop] {
                if (receiver)
                    found(desktop);
            });
        });
}
