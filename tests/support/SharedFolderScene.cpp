/*
 * Builds a small tree of folders, files and links belonging to two unprivileged users, and runs
 * test code as one of them. The constructor takes a base that both users can pass through, makes
 * everything as root and then hands the parts over to their owners. runAsVictim() forks and gives
 * up root in the child, so the calling process keeps its rights and can go on to inspect the
 * scene.
 */
#include "SharedFolderScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool owns(const QString& path, uid_t user, bool link = false)
{
    const QByteArray name = QFile::encodeName(path);
    return (link ? ::lchown(name.constData(), user, user) : ::chown(name.constData(), user, user)) == 0;
}

// Whether `user` may pass through `folder` and every folder above it, asked
// as that user in a child process.
bool reachableBy(const QString& folder, uid_t user)
{
    // Encoded before the fork, so that the child makes nothing but system calls.
    const QByteArray name = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The group has to change first, since after setuid() the process is no longer root and
        // may not change it. Run by root, both calls also set the real ids, which are the ones
        // access() checks.
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            _exit(2);
        _exit(::access(name.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first folder both users can pass through: the temporary folder when
// they can, else one that is usually open to every user.
QString sceneBase()
{
    // Worked out once per process, because each probe costs a fork; a TMPDIR changed later is not
    // noticed.
    static const QString base = [] {
        if (::geteuid() != 0)
            return QString();
        for (const QString& folder :
             {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm")}) {
            if (QFileInfo(folder).isDir() && reachableBy(folder, SharedFolderScene::kVictim)
                && reachableBy(folder, SharedFolderScene::kAttacker))
                return folder;
        }
        return QString();
    }();
    return base;
}

} // namespace

QString SharedFolderScene::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to act as two users (the victim and the one planting the link)");
    if (sceneBase().isEmpty())
        return QStringLiteral("no folder that two other users can reach: neither the temporary folder nor /tmp, "
                              "/var/tmp or /dev/shm lets them through");
    return {};
}

QString SharedFolderScene::reachableFolder()
{
    return sceneBase();
}

SharedFolderScene::SharedFolderScene(const QString& plantedName, const QString& suffix, const QByteArray& content)
    : m_dir(sceneBase().isEmpty() ? QDir::tempPath() : sceneBase())
{
    if (!available())
        return;
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    const QString shared = m_dir.makeDir(QStringLiteral("shared"));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString home = m_dir.makeDir(QStringLiteral("home"));
    m_precious = m_dir.writeFile(QStringLiteral("home/precious") + suffix, content);
    m_mine = m_dir.writeFile(QStringLiteral("home/mine") + suffix, content);
    const QString temp = m_dir.makeDir(QStringLiteral("home/tmp"));
    m_planted = shared + u'/' + plantedName;
    m_own = shared + QStringLiteral("/own") + suffix;
    QFile::link(m_precious, m_planted);
    QFile::link(m_mine, m_own);
    for (const QString& path : {home, m_precious, m_mine, temp})
        owns(path, kVictim);
    // lchown() changes the link itself. chown() would follow it and give the victim's file to the
    // other user.
    owns(m_planted, kAttacker, true);
    owns(m_own, kVictim, true);
}

int SharedFolderScene::runAsVictim(const std::function<int()>& body) const
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // 99 stands for a failed change of user, and a body returning 99 looks the same. An exit
        // status keeps 8 bits, so a body returning 256 is seen as 0.
        if (::setgid(kVictim) != 0 || ::setuid(kVictim) != 0)
            _exit(99);
        qputenv("TMPDIR", QFile::encodeName(victimTemp()));
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
