/*
 * Merges two states of a history against an older list, and reads and writes such a list as
 * numbered values. Merged tells what is new by comparing positions with `old`, then stacks four
 * groups in which the first copy of an entry wins. Write numbers from 0 without gaps, which Read
 * counts on, as it stops at the first gap.
 */
#include "platform/ProfileHistoryMerge.h"

namespace ProfileHistoryMerge {

namespace {

// Whether the part after the prefix is a number, as the entries are named.
bool isEntryNumber(QStringView rest)
{
    if (rest.isEmpty())
        return false;
    for (QChar c : rest) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// The entries of `list` that were used since `old`: new ones, and those
// now ahead of an entry they followed in `old`.
QStringList used(const QStringList& list, const QStringList& old)
{
    QStringList fresh;
    for (qsizetype at = 0; at < list.size(); ++at) {
        const qsizetype was = old.indexOf(list[at]);
        bool movedUp = was < 0;
        // Old A B C and list C A B give only C: it was at 2, and A, behind it now, was at 0. A and
        // B kept their order, so they do not count as used.
        for (qsizetype later = at + 1; !movedUp && later < list.size(); ++later) {
            const qsizetype laterWas = old.indexOf(list[later]);
            movedUp = laterWas >= 0 && laterWas < was;
        }
        if (movedUp)
            fresh << list[at];
    }
    return fresh;
}

void append(QStringList& to, const QStringList& entries, const QStringList& leftOut = {})
{
    for (const QString& entry : entries) {
        if (!to.contains(entry) && !leftOut.contains(entry))
            to << entry;
    }
}

} // namespace

QStringList Read(const Values& values, const QString& keyPrefix)
{
    QStringList entries;
    for (int n = 0;; ++n) {
        const QString entry = values.value(keyPrefix + QString::number(n)).toString();
        if (entry.isEmpty())
            return entries;
        entries << entry;
    }
}

void Write(Values& values, const QString& keyPrefix, const QStringList& entries)
{
    // The map is sorted, so the keys with the prefix stand together. The old numbers go first, or
    // a shorter list would leave the former tail to be read.
    for (auto it = values.lowerBound(keyPrefix); it != values.end() && it.key().startsWith(keyPrefix);) {
        if (isEntryNumber(QStringView(it.key()).sliced(keyPrefix.size())))
            it = values.erase(it);
        else
            ++it;
    }
    for (qsizetype n = 0; n < entries.size(); ++n)
        values.insert(keyPrefix + QString::number(n), entries[n]);
}

QStringList Merged(const QStringList& mine, const QStringList& theirs, const QStringList& old, int limit)
{
    QStringList removedByMe;
    for (const QString& entry : old) {
        if (!mine.contains(entry))
            removedByMe << entry;
    }
    const QStringList theirsUsed = used(theirs, old);
    QStringList merged;
    append(merged, used(mine, old));
    append(merged, theirsUsed);
    append(merged, mine);
    append(merged, theirs, removedByMe);
    // A negative length would make mid return the whole list, hence the floor of 0.
    return merged.mid(0, std::max(limit, 0));
}

} // namespace ProfileHistoryMerge
