#pragma once

#include <QString>

#include <functional>

// Copies a file a job reads (a stamp image) from a user's disk into a file
// of the job's own, on a thread nobody joins, while the job's thread waits
// for it with the job's Cancel in view. A disk that answers, however
// slowly, is waited for; one that has not answered a single request for
// the door's bound is given up, and the copy is left to its thread.
class CJobFileCopy
{
public:
    enum class Result {
        Copied,
        Failed, // not there, not a regular file, not readable: the reader says why
        NoAnswer, // its disk does not answer
        Cancelled
    };

    // Copies `source` into `target`, a file of the job's that exists
    // already (it is never created here). `cancelled` is asked every 100 ms.
    // On any result but Copied, `target` holds nothing of use.
    static Result Copy(const QString& source, const QString& target, const std::function<bool()>& cancelled);
};
