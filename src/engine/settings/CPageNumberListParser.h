#pragma once

#include "engine/settings/PageRangeRecord.h"

#include <QString>

#include <vector>

// The typed page-number list ("1, 3, 6-20, 8-2, -18, 6-").
class CPageNumberListParser
{
public:
    // At most this many pieces are looked at, and a page keeps at most this
    // many records.
    static constexpr int kMaxPieces = 511;

    // The records of the valid pieces, in the order of the pieces. Invalid
    // pieces are left out; an empty result means the list is invalid.
    static std::vector<PageRangeRecord> Parse(const QString& text);

    // The open upper end of a piece such as "6-".
    static constexpr const char* kOpenEnd = "99999999";
};
