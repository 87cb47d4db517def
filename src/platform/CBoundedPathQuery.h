#pragma once

#include <QString>

// What a path is, asked on a thread of its own and waited for at most a
// bound: a path on a volume that does not answer (a dead network mount)
// reads as NoAnswer instead of holding the caller, and once its volume is
// known not to answer (CVolumeSizes), at once. For the GUI thread, which
// must never wait on a volume longer than that.
class CBoundedPathQuery
{
public:
    enum class Kind { Missing, Folder, Other, NoAnswer };
    static constexpr int kBoundMs = 3000;

    static Kind KindOf(const QString& path, int boundMs = kBoundMs);
    // The mount point of the file system that holds `path` ("/" at least).
    static QString VolumeRootOf(const QString& path);
    // Whether reading `path` (listing it, for a folder) meets a volume known
    // not to answer: the one that holds it or one mounted on an entry of it.
    // Asks those volumes again whose last answer is old; never waits.
    static bool MeetsASilentVolume(const QString& path);
};
