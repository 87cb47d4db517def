#pragma once

#include <utility>

// The sizing rules of the main window's two splitters, without widgets.
namespace CSplitterLayout {

// A size saved before a row or column was hidden, held between a quarter
// and three quarters of `total` when it comes back (cut towards zero).
int ClampSaved(int saved, int total);

// The heights of the browser row and the list row when both are shown:
// the proportion the user last dragged the bar to, else 75 % to 25 %.
std::pair<int, int> RowHeights(int height, bool ratioSet, float topRatio, float bottomRatio);

// The folders tree's width the first time it is shown in a run.
int FirstTreeWidth(int splitterWidth);

} // namespace CSplitterLayout
