/*
 * Feeds a build dialog view fixed progress values, setting each group's range before the line that
 * reports a position within it.
 */
#pragma once

// Puts a build dialog into the middle of a build: both groups busy, long
// paths elided.

#include "engine/ui/CCreatingDestinationPDFFileView.h"

// Nothing is calculated here: count and percent are shown as passed, so callers keep them in step
// with position.
inline ProgressLine progressLine(int position, const QString& name, const QString& count, const QString& percent)
{
    ProgressLine line;
    line.position = position;
    line.name = name;
    line.count = count;
    line.percent = percent;
    return line;
}

inline void showMidBuild(CCreatingDestinationPDFFileView& view)
{
    view.SetFileRange(5);
    view.ShowFiles(progressLine(2,
                                QStringLiteral("/home/user/Pictures/Holiday 2026/harbour at dusk, long exposure.jpg"),
                                QStringLiteral("2/5"), QStringLiteral("40%")));
    // 7 of 12 is 58.3 %, given as 58%.
    view.SetPageRange(12);
    view.ShowPages(progressLine(7, QStringLiteral("/home/user/Documents/scanned contract.pdf"), QStringLiteral("7/12"),
                                QStringLiteral("58%")));
}
