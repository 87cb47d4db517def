/*
 * Works out which pages a split covers and how many go into each part.
 */
#include "engine/base/ToolJobOptions.h"

#include <algorithm>
#include <cstdlib>

int ToolJobOptions::GetFirstPage() const
{
    return SplitRangeMode == 0 ? 1 : SplitFromPage;
}

int ToolJobOptions::GetLastPage(int pageCount) const
{
    return SplitRangeMode == 0 ? std::max(pageCount, 0) : SplitToPage;
}

int ToolJobOptions::GetPagesPerPart(int pageCount) const
{
    const long long range = SplitRangeMode == 0 ? std::max(pageCount, 0)
                                                : std::llabs(static_cast<long long>(SplitToPage) - SplitFromPage) + 1;
    if (SplitByPartCount) {
        const long long parts = std::max(SplitPartCount, 1);
        // Rounds up so that no page is left over: 10 pages in 3 parts give (10 + 2) / 3 = 4 pages
        // a part, leaving 2 for the last.
        return static_cast<int>(std::max<long long>((range + parts - 1) / parts, 1));
    }
    return static_cast<int>(std::min<long long>(SplitPagesPerPart, range));
}
