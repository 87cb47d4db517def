/*
 * Runs flock(1) as a child that keeps the lock while its standard input stays open, so closing
 * that pipe ends the hold and a kill is the fallback.
 */
#include "HeldFileLock.h"

#include "EventWait.h"
#include "UserInput.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

HeldFileLock::HeldFileLock(const QString& path)
{
    // Held until its input ends; the command gets no copy of the lock.
    m_holder.start(QStringLiteral("flock"), {QStringLiteral("--close"), path, QStringLiteral("cat")});
    m_taken = m_holder.waitForStarted() && UserInput::waitFor([&] { return heldByAnother(path); });
}

HeldFileLock::~HeldFileLock()
{
    release();
}

bool HeldFileLock::heldByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A refused request is read as held elsewhere; a granted one lasts only until the close below,
    // so asking leaves no lock behind.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool HeldFileLock::release()
{
    if (m_holder.state() == QProcess::NotRunning)
        return true;
    m_holder.closeWriteChannel();
    if (m_holder.waitForFinished(kEventWaitMs))
        return true;
    m_holder.kill();
    m_holder.waitForFinished();
    return false;
}
