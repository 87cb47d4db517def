#pragma once

#include <QString>

#include <functional>

// Finding items of a file list by their names, as the owner-data lists do.
class CTypeAheadFinder
{
public:
    using NameAt = std::function<QString(int)>;

    // The first item from `start` on whose name equals `text` (case
    // included); -1 when none or either text is empty. Never wraps.
    static int FindExact(int count, const NameAt& nameAt, const QString& text, int start = 0);
    // The first item from `start` on whose name begins with the first
    // character of `text`, case ignored; -1 when none. Never wraps.
    static int FindPrefix(int count, const NameAt& nameAt, const QString& text, int start = 0);
    // The type-ahead step: the next item after `anchor` (-1 for none) that
    // begins with the character, else the first from the top; -1 when none.
    static int NextByPrefix(int count, const NameAt& nameAt, const QString& text, int anchor);
};
