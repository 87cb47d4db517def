#include "browser/CPasteJob.h"

#include "browser/CFileOperations.h"
#include "browser/CMoveSourceRemover.h"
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

#include <vector>

namespace {

constexpr size_t kChunk = 1 << 20;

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
qint64 treeBytes(const QString& path)
{
    qint64 total = 0;
    std::vector<QString> pending{path};
    while (!pending.empty()) {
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

    void beginEntry(const QString& source) const
    {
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
        const int in = open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (in < 0)
            return fail(errnoText(errno));
        // What is read is what a move may remove later, as it is now.
        struct stat copied {
        };
        if (fstat(in, &copied) != 0) {
            close(in);
            return fail(errnoText(errno));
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
            return fail(QStringLiteral("not a regular file, folder or link"));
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
                if (S_ISDIR(child.st_mode)) {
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
// in `folder`, numbered when the name was taken meanwhile.
NoReplaceRenameResult placeUnderFreeName(const QString& from, const QString& folder, const QString& wanted,
                                         QString& placed)
{
    NoReplaceRenameResult result;
    result.error = EEXIST;
    for (int attempt = 0; attempt < 100 && result.error == EEXIST; ++attempt) {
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

CPasteJob::CPasteJob(QStringList sources, QString folder, bool move, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_folder(std::move(folder))
    , m_move(move)
{
}

CPasteJob::~CPasteJob()
{
    *m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CPasteJob::Start()
{
    m_thread = std::thread([this] { run(); });
}

void CPasteJob::SetEntryHookForTesting(std::function<void(const QString&)> hook)
{
    entryHook() = std::move(hook);
}

void CPasteJob::run()
{
    Result result;
    qint64 total = 0;
    for (const QString& source : m_sources)
        total += treeBytes(source);
    qint64 done = 0;
    auto advance = [&](qint64 bytes, const QString& current) {
        done += bytes;
        QMetaObject::invokeMethod(
            this, [this, done, total, current] { emit progress(done, total, current); }, Qt::QueuedConnection);
    };
    const QString folder = QDir::cleanPath(m_folder);
    for (const QString& raw : m_sources) {
        if (*m_cancel) {
            result.Cancelled = true;
            break;
        }
        const QString source = QDir::cleanPath(raw);
        if (folder == source || folder.startsWith(source + QLatin1Char('/'))) {
            result.Failures << source + QStringLiteral(": a folder cannot be pasted into itself");
            continue;
        }
        if (m_move && renamed(source, folder, result))
            continue;
        if (!pasteCopy(source, folder, advance, result))
            break;
    }
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            m_result = result;
            emit finished();
        },
        Qt::QueuedConnection);
}

bool CPasteJob::renamed(const QString& source, const QString& folder, Result& result) const
{
    const QString name = QFileInfo(source).fileName();
    if (QFileInfo(source).path() == folder) {
        result.Pasted << name; // cut and pasted where it is: nothing to do
        return true;
    }
    QString placed;
    const NoReplaceRenameResult moved = placeUnderFreeName(source, folder, name, placed);
    if (!moved.placed())
        return false;
    result.Pasted << placed;
    if (moved.oldNameKept)
        result.Kept << source + QStringLiteral(": ") + secondNameText(placed, source, moved.oldNameKept);
    return true;
}

bool CPasteJob::pasteCopy(const QString& source, const QString& folder,
                          const std::function<void(qint64, const QString&)>& advance, Result& result)
{
    const QString name = QFileInfo(source).fileName();
    CMoveSourceRemover moved;
    Copier copier{*m_cancel, advance, m_move ? &moved : nullptr, {}};
    const QString temporary = temporaryName(folder, name);
    const QString temporaryPath = QDir(folder).filePath(temporary);
    QString placed;
    if (copier.copyEntry(source, temporaryPath)) {
        const NoReplaceRenameResult named = placeUnderFreeName(temporaryPath, folder, name, placed);
        if (named.placed() && !named.oldNameKept) {
            result.Pasted << placed;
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
    if (*m_cancel) {
        result.Cancelled = true;
        return false;
    }
    result.Failures << source + QStringLiteral(": ") + copier.error;
    return true;
}

bool CPasteJob::removeMoved(const QString& source, CMoveSourceRemover& moved, Result& result)
{
    bool cancelled = false;
    result.Kept << moved.RemoveCopied(*m_cancel, cancelled);
    if (!cancelled)
        return true;
    result.Kept << source + QStringLiteral(": not all removed: the move was cancelled");
    result.Cancelled = true;
    return false;
}
