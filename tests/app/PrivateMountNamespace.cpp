#include "PrivateMountNamespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

QString PrivateMountNamespace::run(const std::function<void()>& work)
{
    QString reason;
    // unshare() gives the calling thread alone a namespace of its own; the
    // test's other threads stay where they are.
    std::thread inside([&] {
        if (::unshare(CLONE_NEWNS) != 0) {
            reason = QStringLiteral("cannot make a mount namespace (%1): it needs root")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = QStringLiteral("cannot make the mount namespace private (%1)")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        work();
    });
    inside.join();
    return reason;
}
