/*
 * Plays the server of a small FUSE file system whose file reads are held without an answer until
 * they are released, and then fail with EIO. A thread runs serve(), which takes requests from the
 * device and passes them to handle(); listings and volume questions can be held as well. m_mutex
 * guards the state that this thread shares with the tests, and m_changed wakes tests waiting for a
 * request to be held. The dead variant only prepares the device: its mount is made later in
 * another mount namespace, and requests go unanswered until answerFromNow().
 */
#include "StalledFileSystem.h"

#include "FuseDevice.h"
#include "platform/CPlaceGates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Node numbers follow the order of the names: the name at index i is node kFirstFileNode + i, so
// with the root as 1 the first name is 2.
constexpr uint64_t kFirstFileNode = FUSE_ROOT_ID + 1;
// Large enough that a reader looking at a file's start asks for data.
constexpr uint64_t kFileSize = 64 * 1024;

// A name ending in "/" stands for a folder, which lists the same names.
bool namesFolder(const QString& name)
{
    return name.endsWith(QLatin1Char('/'));
}

QByteArray entryName(const QString& name)
{
    return QFile::encodeName(namesFolder(name) ? name.chopped(1) : name);
}

fuse_attr attributes(uint64_t node, bool folder)
{
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    attr.nlink = folder ? 2 : 1;
    attr.size = folder ? 0 : kFileSize;
    // Counted in units of 512 bytes whatever blksize says: 65536 bytes make 128 blocks.
    attr.blocks = attr.size / 512;
    attr.blksize = 4096;
    attr.uid = ::getuid();
    attr.gid = ::getgid();
    return attr;
}

// The folder's entries from `offset` on, as many as fit in `size` bytes.
std::vector<char> directoryEntries(const QStringList& names, uint64_t offset, size_t size)
{
    std::vector<char> out;
    const qsizetype count = names.size() + 2;
    // Indexes 0 and 1 are "." and "..", and names start at 2. An offset at or past the count gives
    // an empty answer, which tells the kernel that the listing is complete.
    for (qsizetype index = qsizetype(offset); index < count; ++index) {
        const QByteArray name = index == 0   ? QByteArray(".")
                                : index == 1 ? QByteArray("..")
                                             : entryName(names.at(index - 2));
        // Entries are padded to a multiple of 8 bytes: 24 bytes of header and a name of 5 make 29,
        // which takes 32.
        const size_t length = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + size_t(name.size()));
        if (out.size() + length > size)
            break;
        const size_t at = out.size();
        out.resize(at + length, 0);
        fuse_dirent entry{};
        entry.ino = index < 2 ? FUSE_ROOT_ID : kFirstFileNode + uint64_t(index - 2);
        // The offset to resume from, so it points past this entry: index 2 carries 3, and a
        // request with offset 3 begins at the following name.
        entry.off = uint64_t(index + 1);
        entry.namelen = uint32_t(name.size());
        entry.type = index < 2 || namesFolder(names.at(index - 2)) ? DT_DIR : DT_REG;
        std::memcpy(out.data() + at, &entry, FUSE_NAME_OFFSET);
        std::memcpy(out.data() + at + FUSE_NAME_OFFSET, name.constData(), size_t(name.size()));
    }
    return out;
}

// System calls only: it runs in a child forked from a process of many threads.
int mountDead(const char* mountPoint, const char* options)
{
    return FuseDevice::mount("velmora-dead", "fuse.velmora-dead", mountPoint, options);
}

// Runs `child` in a forked process and gives its exit code (an errno value).
template <class Child>
int inForkedChild(Child child)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(child());
    int status = 0;
    // A failed fork or a child that was killed counts as EIO, so 0 is returned only when the child
    // itself reported success.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return EIO;
    return WEXITSTATUS(status);
}

} // namespace

StalledFileSystem::StalledFileSystem(const QString& mountPoint, const QStringList& fileNames, DeadTag)
    : m_mountPoint(mountPoint)
    , m_names(fileNames)
    , m_dead(true)
{
    m_device = FuseDevice::open(QStringLiteral("a dead mount"), m_skipReason);
    if (m_device < 0)
        return;
    // Tried once with a connection of its own, in a namespace that goes with the child.
    const QByteArray point = QFile::encodeName(m_mountPoint);
    // A FUSE descriptor serves one mount, so the trial uses a second one and leaves m_device free
    // for the real mount.
    const int probe = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    const QByteArray options = FuseDevice::mountOptions(probe);
    const int error = probe < 0 ? errno : inForkedChild([&] {
        if (const int failed = FuseDevice::privateNamespace())
            return failed;
        return mountDead(point.constData(), options.constData());
    });
    if (probe >= 0)
        ::close(probe);
    if (error != 0) {
        m_skipReason =
            QStringLiteral("cannot mount a FUSE file system in a mount namespace of its own (%1): it needs root")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    // For a dead mount this says that mounting is possible, not that it has been done. m_device
    // stays open for the mount to come.
    m_mounted = true;
}

std::unique_ptr<StalledFileSystem> StalledFileSystem::dead(const QString& mountPoint, const QStringList& fileNames)
{
    return std::unique_ptr<StalledFileSystem>(new StalledFileSystem(mountPoint, fileNames, DeadTag()));
}

void StalledFileSystem::runPrivately(QProcess& process, bool mountAtStart)
{
    const QByteArray point = QFile::encodeName(m_mountPoint);
    const QByteArray options = FuseDevice::mountOptions(m_device);
    // The modifier runs in the child between fork and exec, after this method has returned. The
    // strings are therefore made beforehand and captured by value, and the child only has to pass
    // them on. If a step fails it exits with 126 and the program is never started.
    process.setChildProcessModifier([point, options, mountAtStart] {
        if (FuseDevice::privateNamespace() != 0
            || (mountAtStart && mountDead(point.constData(), options.constData()) != 0))
            ::_exit(126);
    });
}

bool StalledFileSystem::mountInto(qint64 pid)
{
    const QByteArray space = "/proc/" + QByteArray::number(pid) + "/ns/mnt";
    const QByteArray point = QFile::encodeName(m_mountPoint);
    const QByteArray options = FuseDevice::mountOptions(m_device);
    // Done in a child because setns() refuses a new mount namespace to a thread that shares its
    // file system state with others, and because the caller must stay in its own. The mount point
    // is looked up after the move, so in the view of process `pid`.
    return inForkedChild([&] {
               const int fd = ::open(space.constData(), O_RDONLY | O_CLOEXEC);
               if (fd < 0 || ::setns(fd, CLONE_NEWNS) != 0)
                   return errno;
               return mountDead(point.constData(), options.constData());
           })
           == 0;
}

bool StalledFileSystem::mountInThisThread()
{
    const QByteArray options = FuseDevice::mountOptions(m_device);
    // The order matters: the namespace has to be private before the mount is made, or the rest of
    // the process would meet the dead folder too.
    m_mountedInThisThread = m_mounted && FuseDevice::privateNamespace() == 0
                            && mountDead(QFile::encodeName(m_mountPoint).constData(), options.constData()) == 0;
    // The door's workers started before the move see the old namespace.
    if (m_mountedInThisThread)
        CPlaceGates::Instance().LetIdleWorkersGo();
    return m_mountedInThisThread;
}

int StalledFileSystem::threadsWaitingOnFuse(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return int(std::count_if(threads.begin(), threads.end(), [&](const QString& thread) {
        // wchan names the kernel function a thread sleeps in. A thread that ended since the
        // listing has no such file and is not counted.
        QFile waitingIn(tasks.filePath(thread) + QStringLiteral("/wchan"));
        return waitingIn.open(QIODevice::ReadOnly) && waitingIn.readAll().startsWith("fuse_");
    }));
}

void StalledFileSystem::answerFromNow()
{
    // The joinable() check makes a second call harmless: assigning to a std::thread that is still
    // running would end the process. Requests already waiting in the device are answered once the
    // thread reads them.
    if (m_mounted && !m_server.joinable())
        m_server = std::thread([this] { serve(); });
}

StalledFileSystem::StalledFileSystem(const QString& mountPoint, const QStringList& fileNames)
    : m_mountPoint(mountPoint)
    , m_names(fileNames)
{
    m_device = FuseDevice::open(QStringLiteral("a stalled mount"), m_skipReason);
    if (m_device < 0)
        return;
    if (const int error =
            FuseDevice::mount("velmora-stalled", "fuse.velmora-stalled", QFile::encodeName(m_mountPoint).constData(),
                              FuseDevice::mountOptions(m_device).constData())) {
        m_skipReason = QStringLiteral("cannot mount a FUSE file system here (%1): mounting needs root")
                           .arg(QString::fromLocal8Bit(std::strerror(error)));
        ::close(m_device);
        // Keeps the destructor from closing the same number again, which might by then belong to
        // another file.
        m_device = -1;
        return;
    }
    // The event must exist before the thread starts, since serve() polls it. The kernel's opening
    // FUSE_INIT request waits in the device until the thread reads it.
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    m_mounted = true;
    m_server = std::thread([this] { serve(); });
}

StalledFileSystem::~StalledFileSystem()
{
    if (!m_mounted) {
        if (m_device >= 0)
            ::close(m_device);
        return;
    }
    const uint64_t one = 1;
    // Makes m_stop readable, which wakes the thread's poll() at once instead of at its timeout.
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    // Joined before the descriptors are closed, so the thread cannot poll a number that was closed
    // or reused.
    if (m_server.joinable())
        m_server.join();
    // A mount made in another process's namespace is not visible here. One made by
    // mountInThisThread() is, but umount2() acts on the caller's namespace, so the object has to
    // be destroyed on that same thread.
    if (!m_dead || m_mountedInThisThread)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    // Closing the device ends whatever still waits on the file system.
    ::close(m_device);
    ::close(m_stop);
}

QStringList StalledFileSystem::opened() const
{
    const std::lock_guard lock(m_mutex);
    return m_opened;
}

bool StalledFileSystem::waitForHeldRead(int ms) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so a read held earlier counts. It is also true
    // after a release, so that a test does not wait for a read that will no longer be held.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_held.empty() || m_released; });
}

bool StalledFileSystem::released() const
{
    const std::lock_guard lock(m_mutex);
    return m_released;
}

void StalledFileSystem::setReleaseAfter(int ms)
{
    const std::lock_guard lock(m_mutex);
    // Zero or less sets no time limit. The time runs from the first held read, not from this call.
    m_releaseAfterMs = ms;
}

int StalledFileSystem::heldWaitMs() const
{
    const std::lock_guard lock(m_mutex);
    // Without a held read, a second: a bound set meanwhile is seen soon.
    if (m_held.empty() || m_releaseAfterMs <= 0)
        return 1000;
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_heldSince);
    // With a limit of 5000 and 1200 ms gone, 3800 remain. Past the limit the result is cut to 0,
    // because poll() would take a negative timeout as waiting without end.
    return std::max(0, m_releaseAfterMs - int(since.count()));
}

bool StalledFileSystem::heldTooLong() const
{
    // Zero can only mean an expired limit, as the case without one gives 1000.
    return heldWaitMs() == 0;
}

void StalledFileSystem::serve()
{
    // The kernel wants room for the largest write it may pass.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 64 * 1024);
    for (;;) {
        pollfd watched[2] = {{m_device, POLLIN, 0}, {m_stop, POLLIN, 0}};
        const int ready = ::poll(watched, 2, heldWaitMs());
        // After an interrupted poll() both revents are still 0, so the checks below fall through
        // to the next round.
        if (ready < 0 && errno != EINTR)
            break;
        // Looked at before the device, so that a stop takes effect even while requests keep
        // coming.
        if (watched[1].revents != 0)
            break;
        if (ready == 0) {
            if (heldTooLong())
                releaseHeld();
            continue;
        }
        // The device reports an error when its connection is gone, as after an unmount; there is
        // nobody left to answer.
        if ((watched[0].revents & (POLLERR | POLLHUP)) != 0)
            break;
        if ((watched[0].revents & POLLIN) == 0)
            continue;
        // Each read() delivers one whole request, so no partial message has to be kept for the
        // next round.
        const ssize_t got = ::read(m_device, buffer.data(), buffer.size());
        if (got < 0) {
            // ENOENT: the request was taken back before we read it.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            break;
        }
        handle(buffer.data(), size_t(got));
    }
    // However the loop ended, reads still held fail now and m_released is set, which also wakes
    // waitForHeldRead().
    releaseHeld();
}

void StalledFileSystem::holdListings()
{
    const std::lock_guard lock(m_mutex);
    m_holdListings = true;
}

void StalledFileSystem::holdVolumeQuestions()
{
    const std::lock_guard lock(m_mutex);
    m_holdVolumeQuestions = true;
}

bool StalledFileSystem::waitForHeldVolumeQuestion(int ms) const
{
    std::unique_lock lock(m_mutex);
    // The count only grows, so a question held before this call satisfies it at once.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_heldVolumeQuestions > 0; });
}

void StalledFileSystem::answerListings()
{
    std::vector<HeldListing> held;
    {
        const std::lock_guard lock(m_mutex);
        // The flag is cleared and the list taken under one lock, so a listing arriving meanwhile
        // is either in the list or sees the flag cleared; none is left behind. The replies are
        // sent after the lock is let go.
        m_holdListings = false;
        held.swap(m_heldListings);
    }
    for (const HeldListing& listing : held) {
        const std::vector<char> entries = directoryEntries(m_names, listing.offset, listing.size);
        reply(listing.unique, 0, entries.data(), entries.size());
    }
}

void StalledFileSystem::releaseHeld()
{
    std::vector<uint64_t> held;
    {
        const std::lock_guard lock(m_mutex);
        held.swap(m_held);
        // Not taken back afterwards: reads that arrive later get EIO at once.
        m_released = true;
    }
    m_changed.notify_all();
    for (const uint64_t unique : held)
        reply(unique, EIO);
}

void StalledFileSystem::reply(uint64_t unique, int error, const void* payload, size_t size) const
{
    FuseDevice::reply(m_device, unique, error, payload, size);
}

void StalledFileSystem::handle(const char* request, size_t size)
{
    // Too short to hold even the header, so there is no request id to reply to.
    if (size < sizeof(fuse_in_header))
        return;
    fuse_in_header in{};
    // Copied out, because the byte buffer promises no alignment for the structure.
    std::memcpy(&in, request, sizeof in);
    const char* body = request + sizeof in;
    const uint64_t node = in.nodeid;
    // With three names the valid nodes are the root and 2 to 4.
    const bool known =
        node == FUSE_ROOT_ID || (node >= kFirstFileNode && node < kFirstFileNode + uint64_t(m_names.size()));
    // m_names is indexed only once `known` has shown that the node is in range.
    const bool folder = node == FUSE_ROOT_ID || (known && namesFolder(m_names.at(qsizetype(node - kFirstFileNode))));
    switch (in.opcode) {
    case FUSE_INIT: {
        fuse_init_in init{};
        // Kernels differ in how much they send here. The shorter length is copied and the rest
        // stays zero.
        std::memcpy(&init, body, std::min(sizeof init, size - sizeof in));
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = FUSE_KERNEL_MINOR_VERSION;
        out.max_readahead = init.max_readahead;
        out.max_write = 4096;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_LOOKUP: {
        const QByteArray name(body);
        const auto found = std::find_if(m_names.cbegin(), m_names.cend(),
                                        [&](const QString& entry) { return entryName(entry) == name; });
        // Any folder holds the same names, so the parent matters only in being a folder. With "a"
        // and "b/", looking up "b" gives index 1, node 3, a folder.
        const qsizetype index = folder && found != m_names.cend() ? found - m_names.cbegin() : -1;
        if (index < 0) {
            reply(in.unique, ENOENT);
            return;
        }
        // The validity times stay zero, so the kernel does not rely on a cached name or attributes
        // but asks again.
        fuse_entry_out out{};
        out.nodeid = kFirstFileNode + uint64_t(index);
        out.generation = 1;
        out.attr = attributes(out.nodeid, namesFolder(m_names.at(index)));
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_GETATTR: {
        if (!known) {
            reply(in.unique, ENOENT);
            return;
        }
        fuse_attr_out out{};
        out.attr = attributes(node, folder);
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_OPENDIR:
    case FUSE_OPEN: {
        if (!known) {
            reply(in.unique, ENOENT);
            return;
        }
        fuse_open_out out{};
        out.fh = node;
        if (in.opcode == FUSE_OPEN) {
            // Every read comes here, none is answered from a cache.
            out.open_flags = FOPEN_DIRECT_IO;
            const std::lock_guard lock(m_mutex);
            // The kernel opens folders with FUSE_OPENDIR, so the node here is a file's and the
            // index is not negative.
            m_opened << m_names.at(qsizetype(node - kFirstFileNode));
        }
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_READDIR: {
        fuse_read_in read{};
        std::memcpy(&read, body, std::min(sizeof read, size - sizeof in));
        // The lock lasts for this if statement, so it is free again before the reply below. A held
        // listing keeps its id, offset and size, which is all answerListings() needs.
        if (const std::lock_guard lock(m_mutex); m_holdListings) {
            m_heldListings.push_back({in.unique, read.offset, read.size});
            return;
        }
        const std::vector<char> entries = directoryEntries(m_names, read.offset, read.size);
        reply(in.unique, 0, entries.data(), entries.size());
        return;
    }
    case FUSE_READ: {
        bool answer = false;
        {
            const std::lock_guard lock(m_mutex);
            // Checked and queued under one lock: a release either finds this read in m_held or has
            // already set m_released, so no read stays held after it.
            answer = m_released;
            if (!answer) {
                if (m_held.empty())
                    m_heldSince = std::chrono::steady_clock::now();
                m_held.push_back(in.unique);
            }
        }
        m_changed.notify_all();
        if (answer)
            reply(in.unique, EIO);
        return;
    }
    case FUSE_STATFS: {
        // A unique_lock, so that it can be let go before the waiting test is woken. Just the count
        // is kept, not the request id.
        if (std::unique_lock lock(m_mutex); m_holdVolumeQuestions) {
            ++m_heldVolumeQuestions;
            lock.unlock();
            m_changed.notify_all();
            return; // closing the device ends the wait
        }
        fuse_statfs_out out{};
        // A gigabyte, all of it free.
        out.st.blocks = out.st.bfree = out.st.bavail = 1 << 18;
        out.st.bsize = 4096;
        // Blocks are counted in this unit: 262144 * 4096 = 1,073,741,824 bytes.
        out.st.frsize = 4096;
        out.st.namelen = 255;
        reply(in.unique, 0, &out, sizeof out);
        return;
    }
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
    case FUSE_FLUSH:
    // Opening a file reserved nothing, so there is nothing to give back and success is enough.
    case FUSE_ACCESS: reply(in.unique, 0); return;
    // The protocol expects no reply to the two forget requests.
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT: // a dead server does not hear it: the read stays held
        return;
    // Other requests are refused instead of left waiting, so that a caller stalls only where a
    // test means it to.
    default: reply(in.unique, ENOSYS); return;
    }
}
