#pragma once

#include "DragDropFileItem.h"

#include <QString>
#include <QStringList>

#include <vector>

// The sources a job keeps of those the user chose, and their totals.
class CJobSources
{
public:
    // Files below this size are left out of a build (outside the list-file
    // modes): they cannot hold an image.
    static constexpr quint64 kMinimumSourceSize = 100;

    // The file's extension key belongs to the job's type filter.
    static bool IsSourceTypeAccepted(const DragDropFileItem& item, const QString& typeFilter);
    static bool IsSourceLargeEnough(const DragDropFileItem& item);

    // The chosen items, in order, that pass the type filter and, unless
    // `listFileMode`, the size check.
    static std::vector<DragDropFileItem> FilterSources(const std::vector<DragDropFileItem>& chosen,
                                                       const QString& typeFilter, bool listFileMode);

    static quint64 GetTotalSourceSize(const std::vector<DragDropFileItem>& sources);
    // The full paths of the sources, in order.
    static QStringList SourcePaths(const std::vector<DragDropFileItem>& sources);
    // The desktop's short size text ("1.5 MB").
    static QString FormatByteSize(quint64 bytes);
};
