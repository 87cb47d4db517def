/*
 * Sets up a test, run as root, in which a thread meets a folder it may not change: one function
 * passes a tree to another user id, another clears capabilities of the calling thread by raw
 * system calls.
 */
#include "ThreadFileRights.h"

#include <QDirIterator>
#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

QString ThreadFileRights::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("a folder of another user id needs root to be made");
    return {};
}

bool ThreadFileRights::dropOverridesOnThisThread()
{
    // Capabilities belong to each thread: the raw calls change this one only.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The masks clear only these effective bits; the rest of what capget read goes back unchanged.
    // CAP_FOWNER is 3, so its index is 0 and its mask 8.
    for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[CAP_TO_INDEX(power)].effective &= ~CAP_TO_MASK(power);
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool ThreadFileRights::giveToOtherUser(const QString& path)
{
    bool given = ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
    QDirIterator below(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    // lchown comes before `&& given`, so one failure does not keep later entries from being handed
    // over. A symbolic link changes owner itself, not its target.
    while (below.hasNext())
        given = ::lchown(QFile::encodeName(below.next()).constData(), kOtherUser, kOtherUser) == 0 && given;
    return given;
}
