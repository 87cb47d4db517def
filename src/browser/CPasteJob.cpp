#include "browser/CPasteJob.h"

#include "browser/CFileOperations.h"
#include "browser/CMoveSourceRemover.h"
#include "platform/CRunningTasks.h"
#include "platform/LocalFileName.h"
#include "platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;

const QString kNotCopied = QStringLiteral("not a regular file, folder or link");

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

struct Copier {
    std::atomic<bool>& cancel;
    std::function<void(qint64, const QString&)> advance;
    CMoveSourceRemover* moved = nullptr; // notes what was copied when moving
    QString error;
    QStringList passedOver; // entries inside a folder that cannot be copied
    std::atomic<quint64>* beats = nullptr; // counts the entries begun

    void beginEntry(const QString& source) const
    {
        if (beats)
            ++*beats;
        if (entryHook())
            entryHook()(source);
    }

    void noteCopied(const QString& source, const struct stat& copied) const
    {
        if (moved)
            moved->NoteCopied(source, copied);
    }

    bool fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    // Copies one regular file's bytes into `target`, which must not exist.
    bool copyFile(const QString& source, const QString& target, mode_t mode)
    {
        // Not blocking: a pipe put in the file's place would never answer.
        const int in = open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (in < 0)
            return fail(errnoText(errno));
        // What is read is what a move may remove later, as it is now.
        struct stat copied {
        };
        if (fstat(in, &copied) != 0 || !S_ISREG(copied.st_mode)) {
            const int error = errno;
            close(in);
            return fail(S_ISREG(copied.st_mode) ? errnoText(error) : kNotCopied);
        }
        const int out = open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
        if (out < 0) {
            close(in);
            return fail(errnoText(errno));
        }
        std::vector<char> buffer(kChunk);
        bool ok = true;
        while (ok) {
            if (cancel) {
                ok = false;
                break;
            }
            const ssize_t got = read(in, buffer.data(), buffer.size());
            if (got == 0)
                break;
            if (got < 0) {
                ok = fail(errnoText(errno));
                break;
            }
            for (ssize_t written = 0; ok && written < got;) {
                const ssize_t put = write(out, buffer.data() + written, static_cast<size_t>(got - written));
                if (put < 0)
                    ok = fail(errnoText(errno));
                else
                    written += put;
            }
            advance(got, QFileInfo(source).fileName());
        }
        close(in);
        if (close(out) != 0 && ok)
            ok = fail(errnoText(errno));
        if (!ok)
            unlink(encoded(target).constData());
        else
            noteCopied(source, copied);
        return ok;
    }

    // Copies one entry (file, link or folder with everything below it) to `target`.
    bool copyEntry(const QString& source, const QString& target)
    {
        beginEntry(source);
        struct stat st {
        };
        if (lstat(encoded(source).constData(), &st) != 0)
            return fail(errnoText(errno));
        if (S_ISREG(st.st_mode))
            return copyFile(source, target, st.st_mode);
        if (S_ISLNK(st.st_mode)) {
            char link[4096];
            const ssize_t length = readlink(encoded(source).constData(), link, sizeof(link) - 1);
            if (length < 0)
                return fail(errnoText(errno));
            link[length] = '\0';
            if (symlink(link, encoded(target).constData()) != 0)
                return fail(errnoText(errno));
            noteCopied(source, st);
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(kNotCopied);
        // Folders are walked with a list, never by recursion.
        std::vector<std::pair<QString, QString>> folders{{source, target}};
        if (mkdir(encoded(target).constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
            return fail(errnoText(errno));
        noteCopied(source, st);
        while (!folders.empty()) {
            const auto [from, to] = folders.back();
            folders.pop_back();
            for (const QString& name :
                 QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (cancel)
                    return false;
                const QString childFrom = from + QLatin1Char('/') + name;
                const QString childTo = to + QLatin1Char('/') + name;
                struct stat child {
                };
                if (lstat(encoded(childFrom).constData(), &child) != 0)
                    return fail(errnoText(errno));
                if (!S_ISDIR(child.st_mode) && !S_ISREG(child.st_mode) && !S_ISLNK(child.st_mode)) {
                    // A pipe, socket or device stays where it is; the folder goes on.
                    passedOver << childFrom;
                    if (moved)
                        moved->NotePassedOver(childFrom);
                } else if (S_ISDIR(child.st_mode)) {
                    beginEntry(childFrom);
                    if (mkdir(encoded(childTo).constData(), (child.st_mode & 07777) | S_IRWXU) != 0)
                        return fail(errnoText(errno));
                    noteCopied(childFrom, child);
                    folders.emplace_back(childFrom, childTo);
                } else if (!copyEntry(childFrom, childTo)) {
                    return false;
                }
            }
        }
        return true;
    }
};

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

} // namespace

struct CPasteJob::Worker {
    QStringList m_sources;
    QString m_folder;
    bool m_move = false;
    std::atomic<bool> m_cancel{false};
    // Counts each entry begun and each piece copied: a worker whose count
    // stands still after Cancel waits on its disk.
    std::atomic<quint64> m_beats{0};

    std::mutex mutex; // guards what follows
    CPasteJob* job = nullptr; // none once the job has ended without the worker, or gone
    Result finishedSources; // the result as far as whole sources go
    QString underWay; // the source being pasted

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
    void reach(const QString& source, const Result& result)
    {
        const std::lock_guard lock(mutex);
        underWay = source;
        finishedSources = result;
    }

    void run(CRunningTasks::Task& running);
    bool renamed(const QString& source, const QString& folder, Result& result) const;
    // Copies one source, and removes what was copied when moving; false when the job stops.
    bool pasteCopy(const QString& source, const QString& folder,
                   const std::function<void(qint64, const QString&)>& advance, Result& result);
    bool removeMoved(const QString& source, CMoveSourceRemover& moved, Result& result);
};

CPasteJob::CPasteJob(QStringList sources, QString folder, bool move, QObject* parent)
    : QObject(parent)
    , m_worker(std::make_shared<Worker>())
    , m_running(CRunningTasks::Make())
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
    // A worker that did not answer Cancel in time waits on a disk.
    if (!m_workerLeft)
        m_running->WaitForAllButStuck();
}

void CPasteJob::Start()
{
    const QString first = m_worker->m_sources.value(0);
    try {
        std::thread([worker = m_worker, running = m_running->Begin(first)]() mutable {
            worker->run(running);
            worker.reset(); // what it holds goes before the task counts as ended
        }).detach();
    } catch (const std::system_error&) {
        Result result;
        for (const QString& source : m_worker->m_sources)
            result.Failures << source + QStringLiteral(": the paste could not be started");
        QMetaObject::invokeMethod(
            this, [this, result] { end(result); }, Qt::QueuedConnection);
    }
}

void CPasteJob::Cancel()
{
    m_worker->m_cancel = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_ended || m_cancelWait.isActive())
            return;
        m_beatsSeen = m_worker->m_beats;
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
    // Still going, only slowly: it comes to the cancel soon.
    if (const quint64 beats = m_worker->m_beats; beats != m_beatsSeen) {
        m_beatsSeen = beats;
        m_cancelWait.start();
        return;
    }
    Result result;
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->job = nullptr;
        result = m_worker->finishedSources;
        if (!m_worker->underWay.isEmpty())
            result.Failures << m_worker->underWay
                                   + QStringLiteral(": the disk does not answer; the paste was cancelled");
    }
    result.Cancelled = true;
    m_workerLeft = true;
    end(result);
}

void CPasteJob::SetEntryHookForTesting(std::function<void(const QString&)> hook)
{
    entryHook() = std::move(hook);
}

void CPasteJob::Worker::run(CRunningTasks::Task& running)
{
    Result result;
    qint64 total = 0;
    for (const QString& source : m_sources) {
        running.Reading(source);
        reach(source, result);
        total += treeBytes(source, m_cancel);
    }
    qint64 done = 0;
    auto advance = [&](qint64 bytes, const QString& current) {
        ++m_beats;
        done += bytes;
        post([done, total, current](CPasteJob& job) { emit job.progress(done, total, current); });
    };
    const QString folder = QDir::cleanPath(m_folder);
    running.Reading(folder);
    for (const QString& raw : m_sources) {
        if (m_cancel) {
            result.Cancelled = true;
            break;
        }
        const QString source = QDir::cleanPath(raw);
        reach(source, result);
        if (folder == source || folder.startsWith(source + QLatin1Char('/'))) {
            result.Failures << source + QStringLiteral(": a folder cannot be pasted into itself");
            continue;
        }
        if (m_move && renamed(source, folder, result))
            continue;
        if (!pasteCopy(source, folder, advance, result))
            break;
    }
    post([result](CPasteJob& job) { job.end(result); });
}

bool CPasteJob::Worker::renamed(const QString& source, const QString& folder, Result& result) const
{
    const QString name = QFileInfo(source).fileName();
    if (QFileInfo(source).path() == folder) {
        result.Pasted << name; // cut and pasted where it is: nothing to do
        return true;
    }
    QString placed;
    const NoReplaceRenameResult moved = placeUnderFreeName(source, folder, name, placed, m_cancel);
    if (!moved.placed())
        return false;
    result.Pasted << placed;
    if (moved.oldNameKept)
        result.Kept << source + QStringLiteral(": ") + secondNameText(placed, source, moved.oldNameKept);
    return true;
}

bool CPasteJob::Worker::pasteCopy(const QString& source, const QString& folder,
                                  const std::function<void(qint64, const QString&)>& advance, Result& result)
{
    const QString name = QFileInfo(source).fileName();
    CMoveSourceRemover moved;
    Copier copier{m_cancel, advance, m_move ? &moved : nullptr, {}, {}, &m_beats};
    const QString temporary = temporaryName(folder, name);
    const QString temporaryPath = QDir(folder).filePath(temporary);
    QString placed;
    if (copier.copyEntry(source, temporaryPath)) {
        const NoReplaceRenameResult named = placeUnderFreeName(temporaryPath, folder, name, placed, m_cancel);
        if (named.placed() && !named.oldNameKept) {
            result.Pasted << placed;
            for (const QString& passed : copier.passedOver)
                (m_move ? result.Kept : result.Failures) << passed + QStringLiteral(": ") + kNotCopied;
            return !m_move || removeMoved(source, moved, result);
        }
        if (named.placed()) {
            // The copy is whole, under a second name that stays hidden.
            result.Pasted << placed;
            result.Failures << source + QStringLiteral(": ") + secondNameText(placed, temporary, named.oldNameKept);
            return true;
        }
        copier.fail(named.error == EEXIST
                        ? QStringLiteral("the copy could not be given a free name")
                        : QStringLiteral("the copy could not be given its name: ") + errnoText(named.error));
    }
    // Nothing of a copy that did not complete is kept, and nothing of its source removed.
    removeTree(temporaryPath);
    if (m_cancel) {
        result.Cancelled = true;
        return false;
    }
    result.Failures << source + QStringLiteral(": ") + copier.error;
    return true;
}

bool CPasteJob::Worker::removeMoved(const QString& source, CMoveSourceRemover& moved, Result& result)
{
    bool cancelled = false;
    result.Kept << moved.RemoveCopied(m_cancel, cancelled);
    if (!cancelled)
        return true;
    result.Kept << source + QStringLiteral(": not all removed: the move was cancelled");
    result.Cancelled = true;
    return false;
}
