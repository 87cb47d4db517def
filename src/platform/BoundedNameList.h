#pragma once

#include <QString>
#include <QStringList>

// The names a message lists (files not built, not pasted, not moved): a
// few lines however many names there are, so that the message is made and
// laid out at once even for a million of them.

// Names listed at most; a caller that makes each name's text need make
// only these.
inline constexpr qsizetype kBoundedNamesListed = 20;
// Characters shown of one name at most; a longer one keeps its start and
// end around "...".
inline constexpr qsizetype kBoundedNameLength = 300;

// The first kBoundedNamesListed of `names` one a line, each cut to
// kBoundedNameLength, then "and N more." on a line of its own when `total`
// (how many names there are, -1 for names.size()) is larger than what is
// listed. `names` may hold only the first of them.
QString BoundedNameList(const QStringList& names, qsizetype total = -1);
