#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The places (mounted file systems, by their mount point) the bounded
// door's looks are in right now: at most one look is in the kernel per
// place, the others wait for it or give up. A place whose look has been
// in the kernel for the answer bound or longer does not answer, until that
// look comes back; no further look goes there meanwhile. It also keeps
// where the looks found paths to lead (through links), so that a path is
// known to be on a place that does not answer without being resolved again.
// One process-wide instance, never destroyed: a look stuck in the kernel
// may leave it whenever its disk answers, even while the process ends.
class CPlaceGates
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAnswerBound{3000};

    static CPlaceGates& Instance();

    enum class Entry {
        Entered, // the caller is the one look in the place; Leave() when done
        Silent, // the place does not answer
        GaveUp // another look was there until the deadline
    };
    Entry Enter(const QString& place, Clock::time_point deadline);
    void Leave(const QString& place);
    bool IsSilent(const QString& place) const;

    // `path` was found to lead to `resolved` (links followed).
    void NoteResolved(const QString& path, const QString& resolved);
    // `path` with the longest beginning a look found to lead elsewhere
    // replaced by where it led; `path` itself when none did.
    QString Resolved(const QString& path) const;

private:
    CPlaceGates() = default;

    mutable std::mutex m_mutex;
    std::condition_variable m_left;
    QHash<QString, Clock::time_point> m_inside; // place -> since when its look is there
    QHash<QString, QString> m_resolved;
};
