#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <sys/types.h>

// Folders under /tmp (which every user can pass through, whatever TMPDIR
// is) for writing through links as one user while another planted some:
// "shared", sticky and world-writable as /tmp is; "open", world-writable
// but not sticky; and "home", the victim's own, holding "important.txt"
// ("old"). All go when the scene does. Acting as two users needs root:
// without it available() is false and nothing is made.
class SharedPathScene
{
public:
    static constexpr uid_t kVictim = 54331;
    static constexpr uid_t kAttacker = 54332;

    SharedPathScene();
    ~SharedPathScene();
    SharedPathScene(const SharedPathScene&) = delete;
    SharedPathScene& operator=(const SharedPathScene&) = delete;

    static bool available();

    // The absolute path of `relative` inside the scene.
    QString path(const QString& relative) const;
    // Makes `relative` a symbolic link to `target`, owned by `owner`.
    bool link(const QString& relative, const QString& target, uid_t owner) const;
    QByteArray important() const;

    // Runs `body` in a child process as the victim (TMPDIR his own) and
    // gives its result, or -1 when the child did not end normally.
    int runAsVictim(const std::function<int()>& body) const;
    // The same for a body that gives a text (a message), which comes back
    // to the caller; "(no answer)" when the child did not end normally.
    std::string textAsVictim(const std::function<std::string()>& body) const;

private:
    QString m_root;
};
