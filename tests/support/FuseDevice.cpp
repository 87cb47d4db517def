#include "FuseDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/uio.h>
#include <unistd.h>

namespace FuseDevice {

int open(const QString& user, QString& reason)
{
    // Not blocking: the kernel takes a request back when its caller is
    // killed before the server read it, and a read after the poll that
    // saw it would then wait for the next request, and the server's
    // timeouts and its stop with it.
    const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (device < 0)
        reason = QStringLiteral("cannot open /dev/fuse (%1): %2 needs FUSE")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)), user);
    return device;
}

QByteArray mountOptions(int device, bool allowOther)
{
    return "fd=" + QByteArray::number(device) + ",rootmode=40000,user_id=" + QByteArray::number(::getuid())
           + ",group_id=" + QByteArray::number(::getgid()) + (allowOther ? ",allow_other" : "");
}

int mount(const char* name, const char* type, const char* mountPoint, const char* options)
{
    return ::mount(name, mountPoint, type, MS_NOSUID | MS_NODEV, options) == 0 ? 0 : errno;
}

int privateNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return errno;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errno;
    return 0;
}

void reply(int device, uint64_t unique, int error, const void* payload, size_t size)
{
    fuse_out_header header{};
    header.unique = unique;
    header.error = -error;
    if (error != 0)
        size = 0;
    header.len = uint32_t(sizeof header + size);
    iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(payload), size}};
    [[maybe_unused]] const ssize_t written = ::writev(device, parts, size > 0 ? 2 : 1);
}

} // namespace FuseDevice
