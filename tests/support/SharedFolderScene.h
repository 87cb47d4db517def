#pragma once

#include "TempDir.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// A sticky, world-writable folder ("shared", as /tmp is) in which another
// user planted a link to a victim's file, and in which the victim has a
// link of his own to another of his files. The scene is made in a folder
// that both users can reach (TMPDIR, or a folder above it, may be private
// to the user running the tests), and removed with the object. Acting as
// two users needs root: without it, or without a folder they can reach,
// available() is false and unavailableReason() says why.
class SharedFolderScene
{
public:
    static constexpr uid_t kVictim = 54321;
    static constexpr uid_t kAttacker = 54322;

    // The planted link is `shared/<plantedName>` to `home/precious<suffix>`,
    // the victim's own `shared/own<suffix>` to `home/mine<suffix>`; both
    // files hold `content`. The victim's home also has a "tmp" folder.
    SharedFolderScene(const QString& plantedName, const QString& suffix, const QByteArray& content);

    static bool available() { return unavailableReason().isEmpty(); }
    static QString unavailableReason();

    // A folder other users can pass through (the temporary folder when they
    // can), in which a test run as root can make a scene for them; empty
    // without root or such a folder.
    static QString reachableFolder();

    QString planted() const { return m_planted; }
    QString precious() const { return m_precious; }
    QString ownLink() const { return m_own; }
    QString mine() const { return m_mine; }
    QString victimTemp() const { return m_dir.filePath(QStringLiteral("home/tmp")); }

    // Runs `body` in a child process as the victim (TMPDIR his own) and
    // gives its result, or -1 when the child did not end normally.
    int runAsVictim(const std::function<int()>& body) const;

private:
    TempDir m_dir;
    QString m_planted;
    QString m_precious;
    QString m_own;
    QString m_mine;
};
