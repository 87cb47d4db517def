/*
 * Copies a file, link or folder tree to a target that must not exist yet, for a paste or the first
 * half of a move. Copy looks at the source and hands it to the routine for its type; each entry
 * copied whole goes through note, which records it for Unseen and, in a move, for the remover. A
 * failure ends the copy and leaves its reason through Fail, while a cancelled copy returns false
 * without giving one.
 */
#include "browser/CPasteCopier.h"

#include "browser/CMoveSourceRemover.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Cancelling is looked at and progress told once per chunk of at most 1 << 20 = 1048576 bytes.
constexpr size_t kChunk = 1 << 20;

const QString kNotCopied = QStringLiteral("not a regular file, folder or link");

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path)
{
    return LocalFileName::Encode(path);
}

QStringList entriesOf(const QString& folder)
{
    // Without Hidden and System, QDir would leave out dot files, broken links, pipes and sockets,
    // and they would be lost without a word.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

CPasteCopier::CPasteCopier(const std::atomic<bool>& cancel, QString folder, Hooks hooks, CMoveSourceRemover* moved)
    : m_cancel(cancel)
    , m_folder(std::move(folder))
    , m_hooks(std::move(hooks))
    , m_moved(moved)
{
}

QString CPasteCopier::WriteFailure(const QString& folder, int error)
{
    const QString reason = error == ENOSPC ? QStringLiteral("the disk is full") : errnoText(error);
    return QStringLiteral("could not be written to \"%1\": %2").arg(folder, reason);
}

void CPasteCopier::Fail(const QString& reason)
{
    // The first reason stays; what fails after it is often only a consequence.
    if (m_error.isEmpty())
        m_error = reason;
}

bool CPasteCopier::writeFailed(int error)
{
    // An error of 0 would read as success, so it becomes EIO. The false returned lets callers fail
    // in one statement.
    Fail(WriteFailure(m_folder, error ? error : EIO));
    return false;
}

bool CPasteCopier::readFailed(int error)
{
    Fail(errnoText(error ? error : EIO));
    return false;
}

void CPasteCopier::note(const QString& source, const QString& target, const struct stat& status, qint64 size)
{
    // The path is kept relative to the target: with target "/d/tmp", "/d/tmp/a/b" is stored as
    // "/a/b" and the target itself as an empty string.
    m_copied.push_back({source, target.mid(m_target.size()), mode_t(status.st_mode & S_IFMT), size});
    if (m_moved)
        m_moved->NoteCopied(source, status);
}

void CPasteCopier::made(const QString& target)
{
    // Only the top entry is reported, not what is made inside it. From here on something stands at
    // the target, even if the copy fails later.
    if (target != m_target)
        return;
    m_madeTarget = true;
    if (m_hooks.made)
        m_hooks.made(target);
}

bool CPasteCopier::Copy(const QString& source, const QString& target)
{
    // Set before anything is made, since note and made both compare paths with it.
    m_target = target;
    m_madeTarget = false;
    if (m_hooks.began)
        m_hooks.began(source);
    struct stat status {
    };
    // lstat rather than stat: a link is copied as a link, not as what it points to.
    if (lstat(encoded(source).constData(), &status) != 0)
        return readFailed(errno);
    if (S_ISREG(status.st_mode))
        return copyFile(source, target, status.st_mode);
    if (S_ISLNK(status.st_mode))
        return copyLink(source, target, status);
    if (S_ISDIR(status.st_mode))
        return copyFolder(source, target, status);
    Fail(kNotCopied);
    return false;
}

bool CPasteCopier::copyFile(const QString& source, const QString& target, mode_t mode)
{
    // Not blocking: a pipe put in the file's place would never answer.
    const int in = open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return readFailed(errno);
    // What is read is what a move may remove later, as it is now.
    struct stat copied {
    };
    if (fstat(in, &copied) != 0 || !S_ISREG(copied.st_mode)) {
        const int error = errno;
        close(in);
        if (S_ISREG(copied.st_mode))
            return readFailed(error);
        Fail(kNotCopied);
        return false;
    }
    // O_EXCL makes an existing target fail with EEXIST instead of being overwritten. The umask
    // still applies: 0666 under umask 022 gives 0644.
    const int out = open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        close(in);
        return writeFailed(error);
    }
    made(target);
    std::vector<char> buffer(kChunk);
    qint64 written = 0;
    bool ok = true;
    while (ok && !m_cancel) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            ok = readFailed(errno);
            break;
        }
        // write may take less than it is given: of 1000 bytes it may take 600, and the next round
        // offers the 400 left from offset 600.
        for (ssize_t put = 0; ok && put < got;) {
            const ssize_t now = write(out, buffer.data() + put, size_t(got - put));
            if (now < 0)
                ok = writeFailed(errno);
            else
                put += now;
        }
        written += got;
        if (m_hooks.advance)
            m_hooks.advance(got, QFileInfo(source).fileName());
    }
    ok = ok && !m_cancel;
    close(in);
    // A disk that takes the bytes late says so here.
    if (close(out) != 0 && ok)
        ok = writeFailed(errno);
    // A file cut short by an error or a cancel is not noted, so a move leaves its source alone.
    if (ok)
        note(source, target, copied, written);
    return ok;
}

bool CPasteCopier::copyLink(const QString& source, const QString& target, const struct stat& status)
{
    char link[4096];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t length = readlink(encoded(source).constData(), link, sizeof(link) - 1);
    if (length < 0)
        return readFailed(errno);
    link[length] = '\0';
    if (symlink(link, encoded(target).constData()) != 0)
        return writeFailed(errno);
    made(target);
    note(source, target, status, 0);
    return true;
}

bool CPasteCopier::makeFolder(const QString& source, const QString& target, const struct stat& status)
{
    // The owner gets full access whatever the source has, or nothing could be made inside a
    // read-only folder: 0555 becomes 0755.
    if (mkdir(encoded(target).constData(), (status.st_mode & 07777) | S_IRWXU) != 0)
        return writeFailed(errno);
    made(target);
    // Noted before its contents are copied, the order the remover relies on when it works
    // backwards.
    note(source, target, status, 0);
    return true;
}

bool CPasteCopier::copyFolder(const QString& source, const QString& target, const struct stat& status)
{
    if (!makeFolder(source, target, status))
        return false;
    // Folders are walked with a list, never by recursion.
    std::vector<std::pair<QString, QString>> folders{{source, target}};
    while (!folders.empty()) {
        // Copied out of the list, since pop_back destroys the pair and emplace_back may move the
        // others.
        const auto [from, to] = folders.back();
        folders.pop_back();
        for (const QString& name : entriesOf(from)) {
            if (m_cancel)
                return false;
            const QString childFrom = from + QLatin1Char('/') + name;
            const QString childTo = to + QLatin1Char('/') + name;
            if (m_hooks.began)
                m_hooks.began(childFrom);
            struct stat child {
            };
            if (lstat(encoded(childFrom).constData(), &child) != 0)
                return readFailed(errno);
            if (S_ISDIR(child.st_mode)) {
                if (!makeFolder(childFrom, childTo, child))
                    return false;
                folders.emplace_back(childFrom, childTo);
            } else if (S_ISREG(child.st_mode)) {
                if (!copyFile(childFrom, childTo, child.st_mode))
                    return false;
            } else if (S_ISLNK(child.st_mode)) {
                if (!copyLink(childFrom, childTo, child))
                    return false;
            } else {
                // A pipe, socket or device stays where it is; the folder goes on.
                m_passedOver << childFrom;
                if (m_moved)
                    m_moved->NotePassedOver(childFrom);
            }
        }
    }
    // A cancel that came after the last entry's check still makes the copy count as unfinished.
    return !m_cancel;
}

// Looks for each copied entry under `placed`, where the target may have been moved since: "/a/b"
// is sought at "/d/new/a/b" when `placed` is "/d/new". Gives the source paths of those not found
// as they were copied.
QStringList CPasteCopier::Unseen(const QString& placed) const
{
    QStringList unseen;
    for (const Copied& copied : m_copied) {
        struct stat status {
        };
        // Size is compared for regular files only, as links and folders are noted with 0. Once
        // cancelled, the entries not yet looked at count as unseen.
        const bool seen = !m_cancel && lstat(encoded(placed + copied.relative).constData(), &status) == 0
                          && mode_t(status.st_mode & S_IFMT) == copied.type
                          && (copied.type != S_IFREG || status.st_size == copied.size);
        if (!seen)
            unseen << copied.source;
    }
    return unseen;
}
