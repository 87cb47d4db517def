/*
 * Mirrors a backing folder through a FUSE mount and keeps a log of the requests the kernel sends
 * to it. One thread reads requests from the device and hands them to dispatch, which logs them and
 * then answers, delays or queues them. A second thread takes held requests in order, runs the
 * caller's callback while the asking thread is still blocked, and then answers. Answering means
 * doing the same operation on the backing files. m_mutex guards the log, the queues and the hold
 * settings, m_nodesMutex the node tables, listings and write limit; neither is taken while the
 * other is held.
 */
#include "RecordingFileSystem.h"

#include "FuseDevice.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Gives null for an opcode outside the list; dispatch then logs the number instead, so opcode 60
// would appear as OPCODE60.
const char* operationName(uint32_t opcode)
{
    switch (opcode) {
    case FUSE_LOOKUP: return "LOOKUP";
    case FUSE_FORGET: return "FORGET";
    case FUSE_GETATTR: return "GETATTR";
    case FUSE_SETATTR: return "SETATTR";
    case FUSE_READLINK: return "READLINK";
    case FUSE_SYMLINK: return "SYMLINK";
    case FUSE_MKNOD: return "MKNOD";
    case FUSE_MKDIR: return "MKDIR";
    case FUSE_UNLINK: return "UNLINK";
    case FUSE_RMDIR: return "RMDIR";
    case FUSE_RENAME: return "RENAME";
    case FUSE_LINK: return "LINK";
    case FUSE_OPEN: return "OPEN";
    case FUSE_READ: return "READ";
    case FUSE_WRITE: return "WRITE";
    case FUSE_STATFS: return "STATFS";
    case FUSE_RELEASE: return "RELEASE";
    case FUSE_FSYNC: return "FSYNC";
    case FUSE_SETXATTR: return "SETXATTR";
    case FUSE_GETXATTR: return "GETXATTR";
    case FUSE_LISTXATTR: return "LISTXATTR";
    case FUSE_REMOVEXATTR: return "REMOVEXATTR";
    case FUSE_FLUSH: return "FLUSH";
    case FUSE_INIT: return "INIT";
    case FUSE_OPENDIR: return "OPENDIR";
    case FUSE_READDIR: return "READDIR";
    case FUSE_RELEASEDIR: return "RELEASEDIR";
    case FUSE_FSYNCDIR: return "FSYNCDIR";
    case FUSE_GETLK: return "GETLK";
    case FUSE_SETLK: return "SETLK";
    case FUSE_SETLKW: return "SETLKW";
    case FUSE_ACCESS: return "ACCESS";
    case FUSE_CREATE: return "CREATE";
    case FUSE_INTERRUPT: return "INTERRUPT";
    case FUSE_BMAP: return "BMAP";
    case FUSE_DESTROY: return "DESTROY";
    case FUSE_IOCTL: return "IOCTL";
    case FUSE_POLL: return "POLL";
    case FUSE_BATCH_FORGET: return "BATCH_FORGET";
    case FUSE_FALLOCATE: return "FALLOCATE";
    case FUSE_READDIRPLUS: return "READDIRPLUS";
    case FUSE_RENAME2: return "RENAME2";
    case FUSE_LSEEK: return "LSEEK";
    case FUSE_COPY_FILE_RANGE: return "COPY_FILE_RANGE";
    // Newer than these headers: the kernel falls back when refused.
    case 50: return "SYNCFS";
    case 51: return "TMPFILE";
    case 52: return "STATX";
    default: return nullptr;
    }
}

// The kernel sends these and does not wait for their answer.
bool waitedFor(uint32_t opcode)
{
    // False keeps a request out of the held and unanswered queues and spares it the delay of
    // slowDown, so a RELEASE is carried out at once even while answering is switched off.
    return opcode != FUSE_FORGET && opcode != FUSE_BATCH_FORGET && opcode != FUSE_INTERRUPT && opcode != FUSE_RELEASE
           && opcode != FUSE_RELEASEDIR && opcode != FUSE_DESTROY;
}

// Operations whose request names an entry of the node's folder after its
// fixed part.
size_t namedEntryOffset(uint32_t opcode)
{
    // Zero is a real offset here, for requests whose body starts with the name, so "no such name"
    // has to be size_t(-1). MKDIR has its fixed struct first and the name right behind it.
    switch (opcode) {
    case FUSE_LOOKUP:
    case FUSE_UNLINK:
    case FUSE_RMDIR: return 0;
    case FUSE_MKDIR: return sizeof(fuse_mkdir_in);
    case FUSE_MKNOD: return sizeof(fuse_mknod_in);
    case FUSE_CREATE: return sizeof(fuse_create_in);
    case FUSE_LINK: return sizeof(fuse_link_in);
    default: return size_t(-1);
    }
}

// Removes what `folder` holds, when it is a folder (links not followed).
void emptyFolder(const QByteArray& folder)
{
    std::error_code error;
    const std::filesystem::path path(folder.toStdString());
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return;
    // Entries go with all that is below them, but the folder itself stays, so the path still
    // exists and is merely empty.
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        std::filesystem::remove_all(entry.path(), error);
}

// Paths are kept relative to the mount, without a leading slash, and the root is the empty path:
// child("", "a") is "a" and child("a", "b") is "a/b". The name must end in a NUL, as the names in
// FUSE requests do.
QByteArray child(const QByteArray& folder, const char* name)
{
    return folder.isEmpty() ? QByteArray(name) : folder + '/' + name;
}

// The inode number reported is the node number, not the backing file's own, so that it agrees with
// what READDIR gives for the same entry.
fuse_attr attributesOf(const struct stat& status, uint64_t node)
{
    fuse_attr attr{};
    attr.ino = node;
    attr.size = uint64_t(status.st_size);
    attr.blocks = uint64_t(status.st_blocks);
    attr.atime = uint64_t(status.st_atim.tv_sec);
    attr.mtime = uint64_t(status.st_mtim.tv_sec);
    attr.ctime = uint64_t(status.st_ctim.tv_sec);
    attr.atimensec = uint32_t(status.st_atim.tv_nsec);
    attr.mtimensec = uint32_t(status.st_mtim.tv_nsec);
    attr.ctimensec = uint32_t(status.st_ctim.tv_nsec);
    attr.mode = status.st_mode;
    attr.nlink = uint32_t(status.st_nlink);
    attr.uid = status.st_uid;
    attr.gid = status.st_gid;
    attr.rdev = uint32_t(status.st_rdev);
    attr.blksize = uint32_t(status.st_blksize);
    return attr;
}

// Copies instead of casting, because the bytes need not be aligned for T. When fewer bytes are
// there than T needs, the rest of the value stays zero. T must be trivially copyable.
template <class T>
T fixedPart(const char* body, size_t size)
{
    T value{};
    std::memcpy(&value, body, std::min(sizeof value, size));
    return value;
}

} // namespace

RecordingFileSystem::RecordingFileSystem(const QString& mountPoint, const QString& backing)
    : m_mountPoint(mountPoint)
    , m_backing(QFile::encodeName(backing))
{
    // The kernel uses the root's number without ever looking it up, so both tables must know it
    // before the first request.
    m_paths[FUSE_ROOT_ID] = QByteArray();
    m_nodes[QByteArray()] = FUSE_ROOT_ID;
    m_device = FuseDevice::open(QStringLiteral("the recording file system"), m_skipReason);
    if (m_device < 0)
        return;
    // The namespace comes before the mount so that the mount lands inside it and not where other
    // programs would see it.
    int error = FuseDevice::privateNamespace();
    if (error == 0)
        error = FuseDevice::mount("velmora-recording", "fuse.velmora-recording",
                                  QFile::encodeName(m_mountPoint).constData(),
                                  FuseDevice::mountOptions(m_device, true).constData());
    if (error != 0) {
        m_skipReason = QStringLiteral("cannot mount a FUSE file system in a mount namespace of its own (%1): it "
                                      "needs root")
                           .arg(QString::fromLocal8Bit(std::strerror(error)));
        ::close(m_device);
        // Tells the destructor that the descriptor is gone; closing the same number twice could
        // hit a file opened since.
        m_device = -1;
        return;
    }
    // serve polls without a timeout, so this is what the destructor writes to in order to wake it.
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    m_mounted = true;
    // The threads start last because they use the device, the stop event and the tables at once.
    // The kernel lets other requests to the mount wait until serve has answered FUSE_INIT.
    m_server = std::thread([this] { serve(); });
    m_holder = std::thread([this] { hold(); });
}

// The order matters: both threads must have ended before the device is closed, since either may be
// writing an answer to it. A whileHeld callback that is still running is waited for, so it must
// come to an end by itself.
RecordingFileSystem::~RecordingFileSystem()
{
    if (!m_mounted) {
        if (m_device >= 0)
            ::close(m_device);
        return;
    }
    {
        // Set under the lock, or a thread that has just tested the flag and is about to sleep
        // could miss the wake-up below.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Two waits share this condition: the holder's wait for work and the delay in slowDown. Both
    // have to end.
    m_changed.notify_all();
    m_holder.join();
    // An eventfd takes exactly eight bytes, and a value above zero makes it readable, which ends
    // the poll in serve.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_server.join();
    ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    // Closing the device answers whatever still waits with an error.
    ::close(m_device);
    ::close(m_stop);
}

// The value serves as a mark: take it before an action and pass it to requestsSince to get what
// was logged after it.
int RecordingFileSystem::count() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

std::vector<RecordingFileSystem::Request> RecordingFileSystem::requestsSince(int mark) const
{
    // A mark past the end is cut back to the end and gives an empty list: mark 5 with 3 requests
    // logged yields none. A negative mark is not allowed for. The result is a copy, so it stays
    // valid while the log grows.
    const std::lock_guard lock(m_mutex);
    return {m_requests.begin() + std::min<ptrdiff_t>(mark, ptrdiff_t(m_requests.size())), m_requests.end()};
}

std::vector<RecordingFileSystem::Request> RecordingFileSystem::waitedForBy(qint64 thread, int mark) const
{
    std::vector<Request> found;
    for (const Request& request : requestsSince(mark)) {
        if (request.thread == thread && request.waited)
            found.push_back(request);
    }
    return found;
}

// Thread 0 switches holding by thread off. The callback is shared with holdWhere, so the later
// call of the two decides it, while both filters stay in force and a match with either holds a
// request.
void RecordingFileSystem::holdFrom(qint64 thread, std::function<QString(const Request&)> whileHeld)
{
    const std::lock_guard lock(m_mutex);
    m_heldThread = thread;
    m_whileHeld = std::move(whileHeld);
}

// An empty `which` switches this filter off. It runs on the serving thread with m_mutex held, so
// it must not wait for a thread that wants to read the log.
void RecordingFileSystem::holdWhere(std::function<bool(const Request&)> which,
                                    std::function<QString(const Request&)> whileHeld)
{
    const std::lock_guard lock(m_mutex);
    m_heldWhich = std::move(which);
    m_whileHeld = std::move(whileHeld);
}

// Switching answers on also works off the backlog, in order of arrival and on the caller's thread.
// The queue is swapped out first so that the answers are made without the lock; requests that
// arrive meanwhile take the normal path and may overtake the backlog.
void RecordingFileSystem::setAnswering(bool answering)
{
    std::vector<Pending> waiting;
    {
        const std::lock_guard lock(m_mutex);
        m_answering = answering;
        if (answering)
            waiting.swap(m_unanswered);
    }
    for (const Pending& pending : waiting)
        answer(pending.bytes.data(), pending.bytes.size());
}

void RecordingFileSystem::setEmptiesRenamedFolders(bool empties)
{
    m_emptiesRenamedFolders = empties;
}

// Counting starts afresh with each call. A negative number lifts the limit, and 0 refuses the very
// next write. `error` is the errno that writes get once the room is used up.
void RecordingFileSystem::setFullAfter(qint64 bytes, int error)
{
    const std::lock_guard lock(m_nodesMutex);
    m_fullAfter = bytes;
    m_writtenSinceFull = 0;
    m_fullError = error;
}

QString RecordingFileSystem::describe(const Request& request)
{
    return request.operation + u' ' + request.path;
}

void RecordingFileSystem::serve()
{
    // The kernel wants room for the largest write it may pass.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 128 * 1024);
    for (;;) {
        // The result fields start at zero, so after a poll cut short by a signal the tests below
        // find nothing and the loop polls again.
        pollfd watched[2] = {{m_device, POLLIN, 0}, {m_stop, POLLIN, 0}};
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        // Tested before the requests, so that stopping wins over a queue that is still full.
        if (watched[1].revents != 0 || (watched[0].revents & (POLLERR | POLLHUP)) != 0)
            break;
        if ((watched[0].revents & POLLIN) == 0)
            continue;
        // One read yields one whole request, so nothing has to be pieced together.
        const ssize_t got = ::read(m_device, buffer.data(), buffer.size());
        if (got < 0) {
            // ENOENT: the request was taken back before we read it.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            break;
        }
        // This runs on the reading thread, so a delay in there holds up the requests behind it
        // too. The buffer is used again afterwards, which is why dispatch copies whatever it
        // queues.
        dispatch(buffer.data(), size_t(got));
    }
}

// Handles one held request at a time, oldest first; a slow callback therefore keeps the later ones
// waiting as well.
void RecordingFileSystem::hold()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_held.empty(); });
        if (m_stopping)
            break;
        // Copied but left in the queue while the callback runs, so that holding() still counts it
        // and an interrupt can still find it.
        const Pending pending = m_held.front();
        const Request request = m_requests.at(pending.record);
        const auto whileHeld = m_whileHeld;
        // With the lock kept, the serving thread could not log or queue anything while the
        // callback runs, and requests made by the callback itself would hang.
        lock.unlock();
        const QString note = whileHeld ? whileHeld(request) : QString();
        lock.lock();
        // Looked up again by index, because the log may have grown and moved its storage
        // meanwhile. Nothing here removes log entries, so the index still fits.
        m_requests[pending.record].note = note;
        // An interrupt may have answered it meanwhile, and taken it out.
        if (!m_held.empty() && m_held.front().record == pending.record) {
            // Taken out before it is answered, so that an interrupt arriving now cannot answer it
            // a second time. If an interrupt removed record 7 from a queue of 7 and 9, the front
            // is 9, the test fails and 9 gets its turn next.
            m_held.pop_front();
            lock.unlock();
            answer(pending.bytes.data(), pending.bytes.size());
            lock.lock();
        }
    }
    // What is still held is answered by the device's close.
}

// Interrupts are dealt with first and are not logged. Other requests get a log entry, and then the
// first case that fits decides: left unanswered, held, or delayed and answered here.
void RecordingFileSystem::dispatch(const char* request, size_t size)
{
    if (size < sizeof(fuse_in_header))
        return;
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    const char* body = request + sizeof in;
    const size_t bodySize = size - sizeof in;
    // An interrupt names its target by the target's unique number. If neither queue has it, it has
    // been answered already or is being answered, and there is nothing to do.
    if (in.opcode == FUSE_INTERRUPT) {
        const auto interrupted = fixedPart<fuse_interrupt_in>(body, bodySize);
        std::unique_lock lock(m_mutex);
        const auto isInterrupted = [&](const Pending& pending) {
            return fixedPart<fuse_in_header>(pending.bytes.data(), pending.bytes.size()).unique == interrupted.unique;
        };
        // Silent, it still lets a debugger stop the waiting threads.
        const auto silent = std::find_if(m_unanswered.begin(), m_unanswered.end(), isInterrupted);
        if (silent != m_unanswered.end()) {
            const uint64_t unique = interrupted.unique;
            m_unanswered.erase(silent);
            lock.unlock();
            // The request is given up without touching the backing files, so the caller sees its
            // system call as interrupted.
            reply(unique, EINTR);
            return;
        }
        const auto held = std::find_if(m_held.begin(), m_held.end(), isInterrupted);
        if (held == m_held.end())
            return;
        // A held request is carried out for real instead of failing with EINTR, so its caller gets
        // the ordinary result, only earlier than the callback's end.
        const Pending pending = *held;
        m_held.erase(held);
        lock.unlock();
        answer(pending.bytes.data(), pending.bytes.size());
        return;
    }
    Request record;
    const char* name = operationName(in.opcode);
    record.operation = name ? QString::fromLatin1(name) : QStringLiteral("OPCODE%1").arg(in.opcode);
    // The header's pid is the id of the calling thread, not of its process, so it compares with
    // gettid().
    record.thread = qint64(in.pid);
    record.waited = waitedFor(in.opcode);
    {
        // The path is worked out on arrival, so the log shows the name as it was then, even if a
        // rename changes it before the request is answered.
        const std::lock_guard lock(m_nodesMutex);
        QByteArray path = nodePath(in.nodeid);
        const size_t nameAt = namedEntryOffset(in.opcode);
        if (nameAt != size_t(-1) && nameAt < bodySize)
            path = child(path, body + nameAt);
        if (in.opcode == FUSE_SYMLINK)
            path = child(path, body + std::strlen(body) + 1);
        // Two names follow the fixed part, old then new, each ending in a NUL. Both structs begin
        // with newdir, so the shorter one is enough to read it. Moving b from folder a into c is
        // logged as "<mount>/a/b -> <mount>/c/b".
        if (in.opcode == FUSE_RENAME || in.opcode == FUSE_RENAME2) {
            const size_t fixed = in.opcode == FUSE_RENAME ? sizeof(fuse_rename_in) : sizeof(fuse_rename2_in);
            const auto target = fixedPart<fuse_rename_in>(body, bodySize);
            const char* from = body + fixed;
            record.path = shown(child(path, from)) + QStringLiteral(" -> ")
                          + shown(child(nodePath(target.newdir), from + std::strlen(from) + 1));
        } else {
            record.path = shown(path);
        }
    }
    Pending pending{std::vector<char>(request, request + size), 0};
    {
        const std::lock_guard lock(m_mutex);
        // Index and entry are made under one lock, so the index is the place the new entry takes.
        pending.record = m_requests.size();
        m_requests.push_back(record);
        // INIT is exempt, since without its answer the mount would never come into use. This case
        // comes before holding, so a request left unanswered does not run the callback.
        if (in.opcode != FUSE_INIT && !m_answering && record.waited) {
            m_unanswered.push_back(std::move(pending));
            return;
        }
        const bool held = (m_heldThread != 0 && record.thread == m_heldThread) || (m_heldWhich && m_heldWhich(record));
        if (record.waited && held) {
            m_held.push_back(std::move(pending));
            m_changed.notify_all();
            return;
        }
    }
    slowDown(in.opcode, record.waited);
    answer(request, size);
}

void RecordingFileSystem::slowDown(uint32_t opcode, bool waited)
{
    // The wait lets go of the lock, so the log stays readable and the holder keeps working. Delays
    // add up, as one thread serves them: three requests at 300 ms take about 900 ms.
    std::unique_lock lock(m_mutex);
    if (opcode == FUSE_INIT || !waited || m_slowMs <= 0)
        return;
    // Cut short when the file system goes, so that it unmounts at once.
    ++m_slowed;
    m_changed.wait_for(lock, std::chrono::milliseconds(m_slowMs), [this] { return m_stopping; });
    --m_slowed;
}

// True also while a callback runs, because its request stays in m_held until then.
bool RecordingFileSystem::holding() const
{
    const std::lock_guard lock(m_mutex);
    return !m_unanswered.empty() || !m_held.empty() || m_slowed > 0;
}

// Zero or less switches the delay off. A delay already under way keeps its old length.
void RecordingFileSystem::setSlow(int ms)
{
    const std::lock_guard lock(m_mutex);
    m_slowMs = ms;
}

// `error` is a positive errno, or 0 for success. It takes no lock, so it may be called with either
// mutex held or none.
void RecordingFileSystem::reply(uint64_t unique, int error, const void* payload, size_t size) const
{
    FuseDevice::reply(m_device, unique, error, payload, size);
}

// Needs m_nodesMutex held by the caller, as do nodeFor and renamed. An unknown number gives the
// empty path, the same as the root.
QByteArray RecordingFileSystem::nodePath(uint64_t node) const
{
    const auto found = m_paths.find(node);
    return found == m_paths.end() ? QByteArray() : found->second;
}

uint64_t RecordingFileSystem::nodeFor(const QByteArray& path)
{
    const auto found = m_nodes.find(path);
    if (found != m_nodes.end())
        return found->second;
    // Numbers only go up and are not given out twice, and both tables are filled together so that
    // they stay each other's inverse.
    const uint64_t node = m_nextNode++;
    m_nodes[path] = node;
    m_paths[node] = path;
    return node;
}

void RecordingFileSystem::renamed(const QByteArray& from, const QByteArray& to)
{
    // The node at `to` was replaced; those at and under `from` move there.
    m_nodes.erase(to);
    // Gathered first and put back after the loop, so the walk goes over a table that only shrinks.
    std::vector<std::pair<QByteArray, uint64_t>> moved;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        // The slash keeps neighbours out: renaming "a" to "b" turns "a/x" into "b/x" but leaves
        // "ab/x" alone.
        if (it->first == from || it->first.startsWith(from + '/')) {
            moved.emplace_back(to + it->first.mid(from.size()), it->second);
            it = m_nodes.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [path, node] : moved) {
        // The entries keep their numbers, because the kernel goes on using them for the files it
        // already knows.
        m_nodes[path] = node;
        m_paths[node] = path;
    }
}

QString RecordingFileSystem::shown(const QByteArray& path) const
{
    return path.isEmpty() ? m_mountPoint : m_mountPoint + u'/' + QFile::decodeName(path);
}

// Stays in bytes, unlike shown(), so a name reaches the system calls just as the kernel sent it,
// whatever its encoding.
QByteArray RecordingFileSystem::backed(const QByteArray& path) const
{
    return path.isEmpty() ? m_backing : m_backing + '/' + path;
}

void RecordingFileSystem::replyEntry(uint64_t unique, const QByteArray& path)
{
    struct stat status {
    };
    // lstat reports a link as itself. A missing name fails here with ENOENT, before nodeFor could
    // give it a number.
    if (::lstat(backed(path).constData(), &status) != 0) {
        reply(unique, errno);
        return;
    }
    fuse_entry_out out{};
    out.nodeid = nodeFor(path);
    out.generation = 1;
    // No timeouts: the kernel asks again each time, so every look is seen.
    out.attr = attributesOf(status, out.nodeid);
    reply(unique, 0, &out, sizeof out);
}

// Runs on the serving thread, the holder or the caller of setAnswering; the lock makes them take
// turns for the whole operation. The path is looked up afresh, so a request held on "a/x" while
// "a" becomes "b" acts on "b/x". The request must hold at least a full header, which dispatch has
// checked.
void RecordingFileSystem::answer(const char* request, size_t size)
{
    fuse_in_header in{};
    std::memcpy(&in, request, sizeof in);
    const char* body = request + sizeof in;
    const size_t bodySize = size - sizeof in;
    const std::lock_guard lock(m_nodesMutex);
    const QByteArray path = nodePath(in.nodeid);
    const QByteArray real = backed(path);
    // Takes a system call's result directly, so that errno is read before another call can change
    // it.
    const auto done = [&](int result) { reply(in.unique, result < 0 ? errno : 0); };
    switch (in.opcode) {
    case FUSE_INIT: {
        const auto init = fixedPart<fuse_init_in>(body, bodySize);
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = init.max_readahead;
        // Only a feature the kernel has offered may be accepted, and this is the one wanted here:
        // writes larger than a page.
        out.flags = init.flags & FUSE_BIG_WRITES;
        // Tied to the buffer in serve, which has room for this much plus the headers; raise both
        // together.
        out.max_write = 128 * 1024;
        out.max_background = 16;
        out.congestion_threshold = 12;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_LOOKUP: replyEntry(in.unique, child(path, body)); return;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET: return; // nodes stay known: their paths keep recording
    case FUSE_GETATTR: {
        struct stat status {
        };
        if (::lstat(real.constData(), &status) != 0) {
            reply(in.unique, errno);
            return;
        }
        fuse_attr_out out{};
        out.attr = attributesOf(status, in.nodeid);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_SETATTR: {
        const auto set = fixedPart<fuse_setattr_in>(body, bodySize);
        // The steps run in turn and stop at the first failure; what was changed before that stays
        // changed.
        int result = 0;
        if ((set.valid & FATTR_MODE) != 0)
            result = ::chmod(real.constData(), set.mode & 07777);
        if (result == 0 && (set.valid & (FATTR_UID | FATTR_GID)) != 0)
            result = ::lchown(real.constData(), (set.valid & FATTR_UID) != 0 ? set.uid : uid_t(-1),
                              (set.valid & FATTR_GID) != 0 ? set.gid : gid_t(-1));
        // With a handle the open file is cut, which works even if its path no longer allows
        // writing.
        if (result == 0 && (set.valid & FATTR_SIZE) != 0)
            result = (set.valid & FATTR_FH) != 0 ? ::ftruncate(int(set.fh), off_t(set.size))
                                                 : ::truncate(real.constData(), off_t(set.size));
        // Times come after the size, since cutting the file would stamp a new modification time
        // over the one given.
        if (result == 0 && (set.valid & (FATTR_ATIME | FATTR_MTIME)) != 0) {
            // "Now" wins over a given time, and a time not asked for is left as it is. Setting
            // just mtime thus yields UTIME_OMIT for atime and the given value for mtime.
            const auto time = [&](uint32_t given, uint32_t now, uint64_t seconds, uint32_t nanoseconds) {
                if ((set.valid & now) != 0)
                    return timespec{0, UTIME_NOW};
                if ((set.valid & given) == 0)
                    return timespec{0, UTIME_OMIT};
                return timespec{time_t(seconds), long(nanoseconds)};
            };
            const timespec times[2] = {time(FATTR_ATIME, FATTR_ATIME_NOW, set.atime, set.atimensec),
                                       time(FATTR_MTIME, FATTR_MTIME_NOW, set.mtime, set.mtimensec)};
            result = ::utimensat(AT_FDCWD, real.constData(), times, AT_SYMLINK_NOFOLLOW);
        }
        if (result != 0) {
            reply(in.unique, errno);
            return;
        }
        // The kernel expects the attributes as they are after the change, so they are read anew.
        struct stat status {
        };
        ::lstat(real.constData(), &status);
        fuse_attr_out out{};
        out.attr = attributesOf(status, in.nodeid);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READLINK: {
        char target[PATH_MAX];
        // readlink adds no NUL, so the length it returns is what bounds the answer.
        const ssize_t length = ::readlink(real.constData(), target, sizeof target);
        if (length < 0)
            reply(in.unique, errno);
        else
            reply(in.unique, 0, target, size_t(length));
        return;
    }
    case FUSE_SYMLINK: {
        const char* target = body;
        const QByteArray made = child(path, body + std::strlen(body) + 1);
        if (::symlink(target, backed(made).constData()) != 0)
            reply(in.unique, errno);
        else
            replyEntry(in.unique, made);
        return;
    }
    case FUSE_MKNOD: {
        const auto make = fixedPart<fuse_mknod_in>(body, bodySize);
        const QByteArray made = child(path, body + sizeof make);
        // The request carries the caller's umask: 0666 with 022 gives 0644. The system call takes
        // off this process's own umask as well.
        if (::mknod(backed(made).constData(), make.mode & ~make.umask, make.rdev) != 0)
            reply(in.unique, errno);
        else
            replyEntry(in.unique, made);
        return;
    }
    case FUSE_MKDIR: {
        const auto make = fixedPart<fuse_mkdir_in>(body, bodySize);
        const QByteArray made = child(path, body + sizeof make);
        if (::mkdir(backed(made).constData(), make.mode & ~make.umask) != 0)
            reply(in.unique, errno);
        else
            replyEntry(in.unique, made);
        return;
    }
    case FUSE_UNLINK: done(::unlink(backed(child(path, body)).constData())); return;
    case FUSE_RMDIR: done(::rmdir(backed(child(path, body)).constData())); return;
    case FUSE_RENAME:
    case FUSE_RENAME2: {
        const auto target = fixedPart<fuse_rename2_in>(body, bodySize);
        // A plain RENAME has no flags; in its shorter body those bytes already belong to the old
        // name.
        const uint32_t flags = in.opcode == FUSE_RENAME2 ? target.flags : 0;
        const char* from = body + (in.opcode == FUSE_RENAME ? sizeof(fuse_rename_in) : sizeof(fuse_rename2_in));
        const QByteArray source = child(path, from);
        const QByteArray destination = child(nodePath(target.newdir), from + std::strlen(from) + 1);
        // Flags such as RENAME_NOREPLACE are passed through, so the backing file system enforces
        // them.
        if (::renameat2(AT_FDCWD, backed(source).constData(), AT_FDCWD, backed(destination).constData(), flags) != 0) {
            reply(in.unique, errno);
            return;
        }
        if ((flags & RENAME_EXCHANGE) == 0)
            renamed(source, destination);
        // Done before the reply, so the renaming program finds the folder empty as soon as its
        // call returns.
        if (m_emptiesRenamedFolders)
            emptyFolder(backed(destination));
        reply(in.unique, 0);
        return;
    }
    case FUSE_LINK: {
        const auto link = fixedPart<fuse_link_in>(body, bodySize);
        const QByteArray made = child(path, body + sizeof link);
        // The request's own node is the folder that gets the new name; the existing file is
        // oldnodeid.
        if (::link(backed(nodePath(link.oldnodeid)).constData(), backed(made).constData()) != 0)
            reply(in.unique, errno);
        else
            replyEntry(in.unique, made);
        return;
    }
    case FUSE_OPEN: {
        const auto open = fixedPart<fuse_open_in>(body, bodySize);
        // Creating a file comes as its own request, CREATE, so the creation flags are taken off
        // here.
        const int fd = ::open(real.constData(), int(open.flags) & ~(O_CREAT | O_EXCL | O_NOCTTY));
        if (fd < 0) {
            reply(in.unique, errno);
            return;
        }
        fuse_open_out out{};
        // The descriptor itself is the handle: READ, WRITE and FSYNC turn it back into one and
        // RELEASE closes it, so an open file stays usable after a rename or removal.
        out.fh = uint64_t(fd);
        // Reads reach the file system each time, none from a cache.
        out.open_flags = FOPEN_DIRECT_IO;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_CREATE: {
        const auto create = fixedPart<fuse_create_in>(body, bodySize);
        const QByteArray made = child(path, body + sizeof create);
        const int fd = ::open(backed(made).constData(), int(create.flags) | O_CREAT, create.mode & ~create.umask);
        struct stat status {
        };
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            reply(in.unique, errno);
            return;
        }
        // The kernel expects both structs back to back in one answer, as CREATE stands for a
        // lookup and an open together.
        struct {
            fuse_entry_out entry;
            fuse_open_out open;
        } out{};
        out.entry.nodeid = nodeFor(made);
        out.entry.generation = 1;
        out.entry.attr = attributesOf(status, out.entry.nodeid);
        out.open.fh = uint64_t(fd);
        out.open.open_flags = FOPEN_DIRECT_IO;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READ: {
        const auto read = fixedPart<fuse_read_in>(body, bodySize);
        std::vector<char> data(read.size);
        // A short read is passed on as it is, and zero bytes mean the end of the file.
        const ssize_t got = ::pread(int(read.fh), data.data(), data.size(), off_t(read.offset));
        if (got < 0)
            reply(in.unique, errno);
        else
            reply(in.unique, 0, data.data(), size_t(got));
        return;
    }
    case FUSE_WRITE: {
        const auto write = fixedPart<fuse_write_in>(body, bodySize);
        size_t size = write.size;
        if (m_fullAfter >= 0) {
            // With a limit of 100 and 60 bytes written, a write of 64 has room for 40 and is
            // reported as a short write; the next one finds no room and gets the error.
            const qint64 room = std::max<qint64>(m_fullAfter - m_writtenSinceFull, 0);
            if (room == 0) {
                reply(in.unique, m_fullError);
                return;
            }
            size = size_t(std::min<qint64>(qint64(size), room));
        }
        const ssize_t put = ::pwrite(int(write.fh), body + sizeof write, size, off_t(write.offset));
        if (put < 0) {
            reply(in.unique, errno);
            return;
        }
        // Counts what was really written, so failed writes use up no room.
        m_writtenSinceFull += put;
        fuse_write_out out{};
        out.size = uint32_t(put);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_STATFS: {
        struct statvfs volume {
        };
        // Asks about the backing folder whatever the node. A limit from setFullAfter does not show
        // in these figures.
        if (::statvfs(m_backing.constData(), &volume) != 0) {
            reply(in.unique, errno);
            return;
        }
        fuse_statfs_out out{};
        out.st.blocks = volume.f_blocks;
        out.st.bfree = volume.f_bfree;
        out.st.bavail = volume.f_bavail;
        out.st.files = volume.f_files;
        out.st.ffree = volume.f_ffree;
        out.st.bsize = uint32_t(volume.f_bsize);
        out.st.frsize = uint32_t(volume.f_frsize);
        out.st.namelen = uint32_t(volume.f_namemax);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_RELEASE:
        ::close(int(fixedPart<fuse_release_in>(body, bodySize).fh));
        reply(in.unique, 0);
        return;
    // Sent at each close of a descriptor, possibly several times for one open, so the file must
    // stay open until RELEASE.
    case FUSE_FLUSH: reply(in.unique, 0); return;
    case FUSE_FSYNC: done(::fsync(int(fixedPart<fuse_fsync_in>(body, bodySize).fh))); return;
    case FUSE_OPENDIR: {
        DIR* folder = ::opendir(real.constData());
        if (folder == nullptr) {
            reply(in.unique, errno);
            return;
        }
        // The whole listing is read once and kept until RELEASEDIR, so positions in it still fit
        // when the folder changes between two READDIR requests.
        std::vector<std::pair<QByteArray, unsigned char>> entries;
        while (const dirent* entry = ::readdir(folder))
            entries.emplace_back(QByteArray(entry->d_name), entry->d_type);
        ::closedir(folder);
        fuse_open_out out{};
        out.fh = m_nextListing++;
        m_listings[out.fh] = std::move(entries);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READDIR: {
        const auto read = fixedPart<fuse_read_in>(body, bodySize);
        const auto& entries = m_listings[read.fh];
        std::vector<char> out;
        // The offset is the index to go on from: each entry carries its own index plus one, so
        // after entry 4 the kernel asks from 5. An empty answer ends the listing.
        for (size_t index = size_t(read.offset); index < entries.size(); ++index) {
            const QByteArray& name = entries[index].first;
            // Entries are padded to eight bytes: the header takes 24, so a name of 5 bytes makes
            // 29 and fills 32.
            const size_t length = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + size_t(name.size()));
            // Entries must be whole, so one that no longer fits waits for the next request.
            if (out.size() + length > read.size)
                break;
            const size_t at = out.size();
            out.resize(at + length, 0);
            fuse_dirent entry{};
            // Both dot entries take the folder's own number, which keeps paths such as "a/.." out
            // of the node tables.
            entry.ino = name == "." || name == ".." ? in.nodeid : nodeFor(child(path, name.constData()));
            entry.off = uint64_t(index + 1);
            entry.namelen = uint32_t(name.size());
            entry.type = entries[index].second;
            std::memcpy(out.data() + at, &entry, FUSE_NAME_OFFSET);
            std::memcpy(out.data() + at + FUSE_NAME_OFFSET, name.constData(), size_t(name.size()));
        }
        reply(in.unique, 0, out.data(), out.size());
        return;
    }
    case FUSE_RELEASEDIR:
        m_listings.erase(fixedPart<fuse_release_in>(body, bodySize).fh);
        reply(in.unique, 0);
        return;
    case FUSE_FSYNCDIR: reply(in.unique, 0); return;
    case FUSE_ACCESS: done(::access(real.constData(), int(fixedPart<fuse_access_in>(body, bodySize).mask))); return;
    // ENOSYS tells the kernel that the operation is not supported. For some, such as GETXATTR, it
    // remembers this and stops asking, so the log may show only the first attempt.
    default: reply(in.unique, ENOSYS); return;
    }
}
