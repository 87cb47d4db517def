#include "SharedFolderScene.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool owns(const QString& path, uid_t user, bool link = false)
{
    const QByteArray name = QFile::encodeName(path);
    return (link ? ::lchown(name.constData(), user, user) : ::chown(name.constData(), user, user)) == 0;
}

} // namespace

SharedFolderScene::SharedFolderScene(const QString& plantedName, const QString& suffix, const QByteArray& content)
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
    owns(m_planted, kAttacker, true);
    owns(m_own, kVictim, true);
}

bool SharedFolderScene::available()
{
    return ::geteuid() == 0;
}

int SharedFolderScene::runAsVictim(const std::function<int()>& body) const
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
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
