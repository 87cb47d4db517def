/*
 * Searches a list by asking the caller's callback for one name at a time, in index order, and
 * stops at the first match.
 */
#include "filelists/CTypeAheadFinder.h"

int CTypeAheadFinder::FindExact(int count, const NameAt& nameAt, const QString& text, int start)
{
    if (text.isEmpty())
        return -1;
    for (int i = qMax(0, start); i < count; ++i) {
        if (nameAt(i) == text)
            return i;
    }
    return -1;
}

int CTypeAheadFinder::FindPrefix(int count, const NameAt& nameAt, const QString& text, int start)
{
    if (text.isEmpty())
        return -1;
    const QString first = text.left(1).toLower();
    for (int i = qMax(0, start); i < count; ++i) {
        const QString name = nameAt(i);
        if (!name.isEmpty() && name.left(1).toLower() == first)
            return i;
    }
    return -1;
}

int CTypeAheadFinder::NextByPrefix(int count, const NameAt& nameAt, const QString& text, int anchor)
{
    // With anchor 4 in 10 items, this pass tries 5 to 9. The second starts at 0 and can come back
    // to item 4 itself.
    const int found = FindPrefix(count, nameAt, text, anchor + 1);
    return found >= 0 ? found : FindPrefix(count, nameAt, text, 0);
}
