#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the checks before a build must know of its sources, asked through
// the door (CBoundedPathQuery): each source is sent to the place its path
// leads to, so a disk that does not answer costs one bound however many
// sources it holds, and holds up no source on another disk. A disk that
// goes on answering is waited for, however slowly; the sources of one
// that falls silent are NoAnswer.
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
