/*
 * Turns a list of names into message text: each listed name passes through shortened, and a
 * closing line counts those left out.
 */
#include "platform/BoundedNameList.h"

#include <algorithm>

namespace {

QString shortened(const QString& name)
{
    if (name.size() <= kBoundedNameLength)
        return name;
    // Integer division gives (300 - 3) / 2 = 148, so a cut name has at most 148 + 3 + 148 = 299
    // characters.
    const qsizetype half = (kBoundedNameLength - 3) / 2;
    // Never between the two halves of a surrogate pair.
    qsizetype head = half;
    if (name.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = name.size() - half;
    if (name.at(tail).isLowSurrogate())
        ++tail;
    return name.left(head) + QStringLiteral("...") + name.mid(tail);
}

} // namespace

QString BoundedNameList(const QStringList& names, qsizetype total)
{
    const qsizetype listed = std::min(names.size(), kBoundedNamesListed);
    // A total of -1 or below the list's size gives way to names.size().
    const qsizetype all = std::max(total, names.size());
    QString text;
    for (qsizetype at = 0; at < listed; ++at) {
        if (at > 0)
            text += QLatin1Char('\n');
        text += shortened(names.at(at));
    }
    if (all > listed)
        text += QStringLiteral("%1and %2 more.").arg(listed > 0 ? QStringLiteral("\n") : QString()).arg(all - listed);
    return text;
}
