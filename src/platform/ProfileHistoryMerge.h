#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// A history the profile keeps as numbered values ("MRU List0", "MRU List1",
// ...), newest first, merged as a list when two copies of the program
// saved it: the value-by-value merge of the profile would keep one copy's
// entries at the other's numbers, so an entry came twice and another was
// lost.
namespace ProfileHistoryMerge {

using Values = QMap<QString, QVariant>;

// The entries under `keyPrefix` (the group path and the value's prefix:
// "Address Bar/MRU List"), from number 0 up to the first that is missing
// or empty.
QStringList Read(const Values& values, const QString& keyPrefix);

// Replaces every numbered value under `keyPrefix` by `entries`.
void Write(Values& values, const QString& keyPrefix, const QStringList& entries);

// The history to save, each entry once: what this copy used since `old`
// (what it read), then what the other copy used since then (`theirs`, on
// disk now), then the older entries of both. An entry of `old` that this
// copy removed stays out unless the other copy used it. At most `limit`
// entries.
QStringList Merged(const QStringList& mine, const QStringList& theirs, const QStringList& old, int limit);

} // namespace ProfileHistoryMerge
