/*
 * Works out pane sizes by plain arithmetic, cutting fractions off.
 */
#include "app/frame/CSplitterLayout.h"

namespace CSplitterLayout {

int ClampSaved(int saved, int total)
{
    // A total of 601 gives limits of 150 and 450, so a saved 0 comes back as 150.
    const int quarter = static_cast<int>(total * 0.25);
    const int threeQuarters = static_cast<int>(total * 0.75);
    if (quarter > saved)
        return quarter;
    if (saved > threeQuarters)
        return threeQuarters;
    return saved;
}

std::pair<int, int> RowHeights(int height, bool ratioSet, float topRatio, float bottomRatio)
{
    if (height < 0)
        height = 0;
    // 601 gives 450 and 150; QSplitter::setSizes shares out the pixel left over.
    if (!ratioSet)
        return {static_cast<int>(height * 0.75), static_cast<int>(height * 0.25)};
    return {static_cast<int>(height * topRatio), static_cast<int>(height * bottomRatio)};
}

int FirstTreeWidth(int splitterWidth)
{
    return splitterWidth / 4;
}

} // namespace CSplitterLayout
