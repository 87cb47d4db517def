/*
 * Makes a tree of folders in a fresh directory under /tmp, plants links in it on request and runs
 * code there as an unprivileged user. runAsVictim() forks and gives up root in the child, while
 * the caller stays root and can read the outcome and clean up. textAsVictim() wraps it with a
 * pipe, because an exit status cannot carry a text.
 */
#include "SharedPathScene.h"

#include "TempDir.h"

#include <QFile>

#include <cstdlib>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool makeFolder(const QString& path, mode_t mode, uid_t owner)
{
    const QByteArray name = encoded(path);
    // The mode is set by chmod() because mkdir() cuts its own by the umask: with 022, a wanted
    // 0777 would end as 0755.
    return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), owner, owner) == 0
           && ::chmod(name.constData(), mode) == 0;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

} // namespace

SharedPathScene::SharedPathScene()
{
    if (!available())
        return;
    char root[] = "/tmp/velmora-shared-path-XXXXXX";
    if (!::mkdtemp(root))
        return;
    // Set as soon as the directory exists, so that the destructor also removes a scene left half
    // made by a later failure.
    m_root = QFile::decodeName(root);
    ::chmod(root, 0755);
    const bool made = makeFolder(path(QStringLiteral("shared")), 01777, 0)
                      && makeFolder(path(QStringLiteral("open")), 0777, 0)
                      && makeFolder(path(QStringLiteral("home")), 0755, kVictim)
                      && makeFolder(path(QStringLiteral("home/sub")), 0755, kVictim)
                      && makeFolder(path(QStringLiteral("home/tmp")), 0700, kVictim);
    const QString important = path(QStringLiteral("home/important.txt"));
    QFile file(important);
    if (!made || !file.open(QIODevice::WriteOnly) || file.write("old") != 3)
        return;
    file.close();
    ::chown(encoded(important).constData(), kVictim, kVictim);
}

SharedPathScene::~SharedPathScene()
{
    // FTW_DEPTH visits a folder after its contents, as remove() needs it empty. FTW_PHYS does not
    // follow links, so their targets outside the tree stay untouched.
    if (!m_root.isEmpty())
        ::nftw(encoded(m_root).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool SharedPathScene::available()
{
    return ::geteuid() == 0;
}

QString SharedPathScene::path(const QString& relative) const
{
    return m_root + u'/' + relative;
}

bool SharedPathScene::link(const QString& relative, const QString& target, uid_t owner) const
{
    const QByteArray name = encoded(path(relative));
    return ::symlink(encoded(target).constData(), name.constData()) == 0
           && ::lchown(name.constData(), owner, owner) == 0;
}

QByteArray SharedPathScene::important() const
{
    return readFileBytes(path(QStringLiteral("home/important.txt")));
}

std::string SharedPathScene::textAsVictim(const std::function<std::string()>& body) const
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "(no pipe)";
    // The pipe is read after the child has ended, so the text has to fit in the pipe's buffer.
    const int result = runAsVictim([&] {
        ::close(ends[0]);
        const std::string text = body();
        const bool sent = ::write(ends[1], text.data(), text.size()) == ssize_t(text.size());
        ::close(ends[1]);
        return sent ? 0 : 1;
    });
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    // read() reports the end because no write end is open any more: the child's went with it, the
    // parent's was closed just above.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    ::close(ends[0]);
    return result == 0 ? text : "(no answer)";
}

int SharedPathScene::runAsVictim(const std::function<int()>& body) const
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Supplementary groups are dropped while still root, or the child would keep the rights
        // they give.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kVictim) != 0 || ::setuid(kVictim) != 0)
            _exit(99);
        qputenv("TMPDIR", encoded(path(QStringLiteral("home/tmp"))));
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
