#include "browser/CPasteJob.h"

#include "browser/CFileOperations.h"
#include "browser/CMoveSourceRemover.h"
#include "browser/CPasteCopier.h"
#include "platform/CUnfinishedWrites.h"
#include "platform/LocalFileName.h"
#include "platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

const QString kNotCopied = QStringLiteral("not a regular file, folder or link");
const QString kCancelledWaiting = QStringLiteral(": the paste was cancelled while it waited for the disk");
const QString kCancelled = QStringLiteral(": the paste was cancelled");

std::atomic<int> g_runningWorkers{0};

std::function<void(const QString&)>& entryHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path)
{
    return LocalFileName::Encode(path);
}

// Bytes of every regular file below `path`, links not followed.
qint64 treeBytes(const QString& path, const std::atomic<bool>& cancel)
{
    qint64 total = 0;
    std::vector<QString> pending{path};
    while (!pending.empty() && !cancel) {
        const QString current = pending.back();
        pending.pop_back();
        struct stat st {
        };
        if (lstat(encoded(current).constData(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode))
            total += st.st_size;
        else if (S_ISDIR(st.st_mode)) {
            for (const QString& name :
                 QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                pending.push_back(current + QLatin1Char('/') + name);
        }
    }
    return total;
}

// A hidden name in `folder` that nothing uses yet.
QString temporaryName(const QString& folder, const QString& name)
{
    for (int n = 0;; ++n) {
        const QString candidate = QStringLiteral(".%1.part-%2-%3").arg(name).arg(getpid()).arg(n);
        if (!QFileInfo(QDir(folder).filePath(candidate)).exists()
            && !QFileInfo(QDir(folder).filePath(candidate)).isSymLink())
            return candidate;
    }
}

// Gives `from` (a finished copy, or a source moved by a rename) a free name
// in `folder`, numbered when the name was taken meanwhile. A cancel ends the
// search.
NoReplaceRenameResult placeUnderFreeName(const QString& from, const QString& folder, const QString& wanted,
                                         QString& placed, const std::atomic<bool>& cancel)
{
    NoReplaceRenameResult result;
    result.error = EEXIST;
    for (int attempt = 0; attempt < 100 && result.error == EEXIST && !cancel; ++attempt) {
        placed = CFileOperations::FreeName(folder, wanted);
        if (placed.isEmpty())
            break;
        result = RenameWithoutReplacing(AT_FDCWD, encoded(from).constData(), AT_FDCWD,
                                        encoded(QDir(folder).filePath(placed)).constData());
    }
    return result;
}

// Said when a file was put in place by a link whose other name stayed.
QString secondNameText(const QString& placed, const QString& kept, int error)
{
    return QStringLiteral("\"%1\" was made, but \"%2\" could not be removed (%3): it is the same file")
        .arg(placed, kept, errnoText(error));
}

void removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool isFolder(const QString& path)
{
    struct stat status {
    };
    return lstat(encoded(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString notSeenText(const QString& folder)
{
    return QStringLiteral(": its copy was not seen in \"%1\"").arg(folder);
}

// How a copy came to its name.
enum class Placing { Failed, Placed, SecondName };

} // namespace

struct CPasteJob::Worker {
    QStringList m_sources;
    QString m_folder;
    bool m_move = false;
    std::atomic<bool> m_cancel{false};
    int m_folderFd = -1; // the folder pasted into, where hidden names are noted
    std::optional<bool> m_renameKeepsFolders; // looked at once, at the first folder
    bool m_straight = false; // the disk lost what a rename carried: copies go straight to their names
    QString m_secondName; // the hidden name a placed copy kept beside its own
    int m_secondNameError = 0;

    std::mutex mutex; // guards what follows
    CPasteJob* job = nullptr; // none once the job has ended without the worker, or gone
    Result finishedSources; // the result as far as whole sources go
    QString underWay; // the source being pasted, or measured
    qsizetype underWayIndex = 0;
    bool measuring = false; // the sources' sizes are read: none is pasted yet
    QString removingFor; // its placed name, while its moved source is removed

    // Calls `call` with the job on its thread, while there is one.
    void post(std::function<void(CPasteJob&)> call)
    {
        const std::lock_guard lock(mutex);
        // Held while posting: the job cannot go in between.
        if (job)
            QMetaObject::invokeMethod(
                job, [job = job, call = std::move(call)] { call(*job); }, Qt::QueuedConnection);
    }
    void cutOff()
    {
        const std::lock_guard lock(mutex);
        job = nullptr;
    }
    void reach(qsizetype index, const Result& result, bool measured = false)
    {
        const std::lock_guard lock(mutex);
        underWay = QDir::cleanPath(m_sources.at(index));
        underWayIndex = index;
        measuring = measured;
        removingFor.clear();
        finishedSources = result;
    }
    // Names the sources from `from` on as not pasted.
    void notPasted(qsizetype from, Result& result) const
    {
        for (qsizetype index = from; index < m_sources.size(); ++index)
            result.Failures << QDir::cleanPath(m_sources.at(index)) + kCancelled;
    }
    void removing(const QString& placed)
    {
        const std::lock_guard lock(mutex);
        removingFor = placed;
    }
    void noteUnfinished(const QString& name) const { CUnfinishedWrites::Note(m_folderFd, encoded(name).toStdString()); }
    void forgetUnfinished(const QString& name) const
    {
        CUnfinishedWrites::Forget(m_folderFd, encoded(name).toStdString());
    }

    void run();
    bool renamed(const QString& source, const QString& folder, Result& result);
    bool renameKeepsFolders(const QString& folder);
    bool folderRenameKept(const QString& folder) const;
    // Copies one source, and removes what was copied when moving; false when the job stops.
    bool pasteCopy(const QString& source, const QString& folder, const CPasteCopier::Hooks& hooks, Result& result);
    Placing throughHiddenName(const QString& source, const QString& folder, CPasteCopier& copier, QString& placed);
    Placing straightToName(const QString& source, const QString& folder, CPasteCopier& copier, QString& placed);
    bool removeMoved(const QString& source, const QString& placed, CMoveSourceRemover& moved, Result& result);
    static bool cancelled(const QString& source, Result& result)
    {
        result.Failures << source + kCancelled;
        result.Cancelled = true;
        return false;
    }
};

CPasteJob::CPasteJob(QStringList sources, QString folder, bool move, QObject* parent)
    : QObject(parent)
    , m_worker(std::make_shared<Worker>())
{
    m_worker->m_sources = std::move(sources);
    m_worker->m_folder = std::move(folder);
    m_worker->m_move = move;
    m_worker->job = this;
    m_cancelWait.setSingleShot(true);
    m_cancelWait.setInterval(kCancelAnswerMs);
    connect(&m_cancelWait, &QTimer::timeout, this, &CPasteJob::leaveWorker);
}

CPasteJob::~CPasteJob()
{
    m_worker->m_cancel = true;
    m_worker->cutOff();
    // A worker still going after the bound waits on its disk: it ends, and
    // undoes what it was doing, when the disk answers. One whose end came
    // has nothing more to do of any disk: it is not waited for.
    if (m_running && !m_workerLeft && !m_ended)
        m_running->WaitWithin(kCancelAnswerMs);
}

void CPasteJob::Start()
{
    m_running = CBoundedCall::Start([worker = m_worker] { worker->run(); });
    if (m_running)
        return;
    Result result;
    for (const QString& source : m_worker->m_sources)
        result.Failures << source + QStringLiteral(": the paste could not be started");
    QMetaObject::invokeMethod(
        this, [this, result] { end(result); }, Qt::QueuedConnection);
}

void CPasteJob::Cancel()
{
    m_worker->m_cancel = true;
    QMetaObject::invokeMethod(this, [this] {
        if (!m_ended && !m_cancelWait.isActive())
            m_cancelWait.start();
    });
}

void CPasteJob::end(const Result& result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_cancelWait.stop();
    m_result = result;
    emit finished();
}

void CPasteJob::leaveWorker()
{
    if (m_ended)
        return;
    Result result;
    {
        Worker& worker = *m_worker;
        const std::lock_guard lock(worker.mutex);
        worker.job = nullptr;
        result = worker.finishedSources;
        for (qsizetype index = worker.measuring ? 0 : worker.underWayIndex; index < worker.m_sources.size(); ++index) {
            const QString source = QDir::cleanPath(worker.m_sources.at(index));
            if (index != worker.underWayIndex)
                result.Failures << source + kCancelled;
            else if (worker.removingFor.isEmpty())
                result.Failures << source + kCancelledWaiting;
            else
                result.Kept << source
                                   + QStringLiteral(
                                       ": not all removed: the move was cancelled while it waited for the disk");
        }
        if (!worker.removingFor.isEmpty())
            result.Pasted << worker.removingFor;
    }
    result.Cancelled = true;
    m_workerLeft = true;
    end(result);
}

void CPasteJob::SetEntryHookForTesting(std::function<void(const QString&)> hook)
{
    entryHook() = std::move(hook);
}

int CPasteJob::RunningWorkers()
{
    return g_runningWorkers;
}

void CPasteJob::Worker::run()
{
    ++g_runningWorkers;
    Result result;
    qint64 total = 0;
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        reach(index, result, true);
        total += treeBytes(m_sources.at(index), m_cancel);
    }
    qint64 done = 0;
    CPasteCopier::Hooks hooks;
    hooks.advance = [&](qint64 bytes, const QString& current) {
        done = std::min(done + bytes, total); // a copy made again counts once
        post([done, total, current](CPasteJob& job) { emit job.progress(done, total, current); });
    };
    hooks.began = [](const QString& source) {
        if (entryHook())
            entryHook()(source);
    };
    hooks.made = [this](const QString& target) { noteUnfinished(QFileInfo(target).fileName()); };
    const QString folder = QDir::cleanPath(m_folder);
    m_folderFd = open(encoded(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        if (m_cancel) {
            result.Cancelled = true;
            notPasted(index, result);
            break;
        }
        const QString source = QDir::cleanPath(m_sources.at(index));
        reach(index, result);
        if (folder == source || folder.startsWith(source + QLatin1Char('/'))) {
            result.Failures << source + QStringLiteral(": a folder cannot be pasted into itself");
            continue;
        }
        if (m_move && renamed(source, folder, result))
            continue;
        if (!pasteCopy(source, folder, hooks, result)) {
            notPasted(index + 1, result);
            break;
        }
    }
    if (m_folderFd >= 0) {
        CUnfinishedWrites::ForgetFolder(m_folderFd);
        close(m_folderFd);
    }
    post([result](CPasteJob& job) { job.end(result); });
    --g_runningWorkers;
}

bool CPasteJob::Worker::renamed(const QString& source, const QString& folder, Result& result)
{
    const QString name = QFileInfo(source).fileName();
    if (QFileInfo(source).path() == folder) {
        result.Pasted << name; // cut and pasted where it is: nothing to do
        return true;
    }
    // Where a renamed folder loses what it holds, a folder is copied instead.
    if (isFolder(source) && !renameKeepsFolders(folder))
        return false;
    QString placed;
    const NoReplaceRenameResult moved = placeUnderFreeName(source, folder, name, placed, m_cancel);
    if (!moved.placed())
        return false;
    const QString placedPath = QDir(folder).filePath(placed);
    // Cancelled meanwhile: the job may have said it was not moved.
    if (m_cancel && !moved.oldNameKept
        && RenameWithoutReplacing(AT_FDCWD, encoded(placedPath).constData(), AT_FDCWD, encoded(source).constData())
               .placed()) {
        result.Failures << source + kCancelled;
        result.Cancelled = true;
        return true;
    }
    result.Pasted << placed;
    if (moved.oldNameKept)
        result.Kept << source + QStringLiteral(": ") + secondNameText(placed, source, moved.oldNameKept);
    return true;
}

bool CPasteJob::Worker::renameKeepsFolders(const QString& folder)
{
    if (!m_renameKeepsFolders)
        m_renameKeepsFolders = folderRenameKept(folder);
    return *m_renameKeepsFolders;
}

// Some FUSE file systems empty a folder that is renamed: a small hidden
// folder of the paste's own, holding one byte, is renamed and looked at.
// A disk where that cannot be tried counts as losing it.
bool CPasteJob::Worker::folderRenameKept(const QString& folder) const
{
    const QString made = temporaryName(folder, QStringLiteral("folder"));
    const QString madePath = QDir(folder).filePath(made);
    if (mkdir(encoded(madePath).constData(), 0700) != 0)
        return false;
    noteUnfinished(made);
    bool kept = false;
    QString left = madePath;
    const int file =
        open(encoded(madePath + QStringLiteral("/probe")).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = file >= 0 && write(file, "1", 1) == 1;
    if (file >= 0 && close(file) == 0 && written) {
        const QString renamedName = temporaryName(folder, QStringLiteral("folder"));
        const QString renamedPath = QDir(folder).filePath(renamedName);
        noteUnfinished(renamedName);
        if (RenameWithoutReplacing(AT_FDCWD, encoded(madePath).constData(), AT_FDCWD, encoded(renamedPath).constData())
                .placed()) {
            struct stat status {
            };
            kept =
                lstat(encoded(renamedPath + QStringLiteral("/probe")).constData(), &status) == 0 && status.st_size == 1;
            left = renamedPath;
        }
        removeTree(left);
        forgetUnfinished(renamedName);
    } else {
        removeTree(left);
    }
    forgetUnfinished(made);
    return kept;
}

bool CPasteJob::Worker::pasteCopy(const QString& source, const QString& folder, const CPasteCopier::Hooks& hooks,
                                  Result& result)
{
    bool straight = m_straight || (isFolder(source) && !renameKeepsFolders(folder));
    for (;;) {
        CMoveSourceRemover moved;
        CPasteCopier copier(m_cancel, folder, hooks, m_move ? &moved : nullptr);
        QString placed;
        const Placing placing = straight ? straightToName(source, folder, copier, placed)
                                         : throughHiddenName(source, folder, copier, placed);
        if (placing == Placing::Failed) {
            if (m_cancel)
                return cancelled(source, result);
            result.Failures << source + QStringLiteral(": ") + copier.Error();
            return true;
        }
        if (placing == Placing::SecondName) {
            // The copy is whole, under a second name that stays hidden; the source stays.
            result.Pasted << placed;
            result.Failures << source + QStringLiteral(": ") + secondNameText(placed, m_secondName, m_secondNameError);
            return true;
        }
        // Looked at under its final name: a disk may lose what a rename carried.
        const QString placedPath = QDir(folder).filePath(placed);
        const QStringList unseen = copier.Unseen(placedPath);
        if (m_cancel) {
            removeTree(placedPath);
            return cancelled(source, result);
        }
        if (!unseen.isEmpty() && !straight) {
            m_straight = straight = true;
            removeTree(placedPath);
            continue;
        }
        result.Pasted << placed;
        for (const QString& passed : copier.PassedOver())
            (m_move ? result.Kept : result.Failures) << passed + QStringLiteral(": ") + kNotCopied;
        for (const QString& path : unseen) {
            if (m_move)
                moved.Keep(path, notSeenText(folder).mid(2));
            else
                result.Failures << path + notSeenText(folder);
        }
        return !m_move || removeMoved(source, placed, moved, result);
    }
}

Placing CPasteJob::Worker::throughHiddenName(const QString& source, const QString& folder, CPasteCopier& copier,
                                             QString& placed)
{
    const QString temporary = temporaryName(folder, QFileInfo(source).fileName());
    const QString temporaryPath = QDir(folder).filePath(temporary);
    Placing placing = Placing::Failed;
    if (copier.Copy(source, temporaryPath) && !m_cancel) {
        const NoReplaceRenameResult named =
            placeUnderFreeName(temporaryPath, folder, QFileInfo(source).fileName(), placed, m_cancel);
        if (named.placed()) {
            placing = named.oldNameKept ? Placing::SecondName : Placing::Placed;
            m_secondName = temporary;
            m_secondNameError = named.oldNameKept;
        } else {
            copier.Fail(named.error == EEXIST
                            ? QStringLiteral("the copy could not be given a free name")
                            : QStringLiteral("the copy could not be given its name: ") + errnoText(named.error));
        }
    }
    // Nothing of a copy that did not come to its name is kept.
    if (placing == Placing::Failed && copier.MadeTarget())
        removeTree(temporaryPath);
    forgetUnfinished(temporary);
    return placing;
}

Placing CPasteJob::Worker::straightToName(const QString& source, const QString& folder, CPasteCopier& copier,
                                          QString& placed)
{
    placed = CFileOperations::FreeName(folder, QFileInfo(source).fileName());
    if (placed.isEmpty()) {
        copier.Fail(QStringLiteral("the copy could not be given a free name"));
        return Placing::Failed;
    }
    const QString placedPath = QDir(folder).filePath(placed);
    const bool copied = copier.Copy(source, placedPath) && !m_cancel;
    if (!copied && copier.MadeTarget())
        removeTree(placedPath);
    forgetUnfinished(placed);
    return copied ? Placing::Placed : Placing::Failed;
}

bool CPasteJob::Worker::removeMoved(const QString& source, const QString& placed, CMoveSourceRemover& moved,
                                    Result& result)
{
    removing(placed);
    bool cancelled = false;
    result.Kept << moved.RemoveCopied(m_cancel, cancelled);
    if (!cancelled)
        return true;
    result.Kept << source + QStringLiteral(": not all removed: the move was cancelled");
    result.Cancelled = true;
    return false;
}
