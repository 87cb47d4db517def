#pragma once

#include <QString>

#include <sys/types.h>

// Makes a thread meet file permissions as a user does: root's powers to
// pass permission checks and to act as any file's owner are given up by
// the calling thread alone, for the rest of its life; the rest of the
// process keeps them. Run as root, a folder owned by another user id
// (kOtherUser) is then one this thread may read but not change.
namespace ThreadFileRights {

inline constexpr uid_t kOtherUser = 54321;

// Why a test cannot make such a thread here ("" when it can): it needs root.
QString unavailable();

// Gives up the powers for the calling thread; false when that failed.
bool dropOverridesOnThisThread();

// Gives `path` and everything below it to kOtherUser; false when that failed.
bool giveToOtherUser(const QString& path);

} // namespace ThreadFileRights
