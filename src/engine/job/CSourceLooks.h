#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the checks before a build must know of its sources, asked through
// the bounded door (CBoundedPathQuery) beside the calling thread: the
// sources of each volume on a thread of their own, every volume at once, so
// that a volume that does not answer costs one bound however many sources
// it holds and holds up no source on another volume. A volume that goes on
// answering is waited for, however many sources it holds; one that gives
// no answer for a bound leaves the sources it has not answered yet as
// NoAnswer.
class CSourceLooks
{
public:
    struct Look {
        CBoundedPathQuery::Kind Kind = CBoundedPathQuery::Kind::NoAnswer;
        // When asked for: the path as the destination-exists policy
        // compares paths (CDestinationExistsPolicy::CanonicalPath).
        QString Canonical;
    };

    // One look for each of `paths`, in their order; an empty path is
    // Missing.
    static std::vector<Look> LookAt(const QStringList& paths, bool canonical,
                                    int boundMs = CBoundedPathQuery::kBoundMs);
};
