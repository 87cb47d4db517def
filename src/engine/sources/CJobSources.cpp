#include "CJobSources.h"

#include "CSourceFileTypes.h"

#include <QLocale>

bool CJobSources::IsSourceTypeAccepted(const DragDropFileItem& item, const QString& typeFilter)
{
    return CSourceFileTypes::ListContainsKey(typeFilter, CSourceFileTypes::MakeExtensionKey(item.FileName));
}

bool CJobSources::IsSourceLargeEnough(const DragDropFileItem& item)
{
    return item.Size >= kMinimumSourceSize;
}

std::vector<DragDropFileItem> CJobSources::FilterSources(const std::vector<DragDropFileItem>& chosen,
                                                         const QString& typeFilter, bool listFileMode)
{
    std::vector<DragDropFileItem> kept;
    kept.reserve(chosen.size());
    for (const DragDropFileItem& item : chosen) {
        if (IsSourceTypeAccepted(item, typeFilter) && (listFileMode || IsSourceLargeEnough(item)))
            kept.push_back(item);
    }
    return kept;
}

quint64 CJobSources::GetTotalSourceSize(const std::vector<DragDropFileItem>& sources)
{
    quint64 total = 0;
    for (const DragDropFileItem& item : sources)
        total += item.Size;
    return total;
}

QString CJobSources::FormatByteSize(quint64 bytes)
{
    return QLocale::system().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

QStringList CJobSources::SourcePaths(const std::vector<DragDropFileItem>& sources)
{
    QStringList paths;
    for (const DragDropFileItem& item : sources)
        paths.append(item.FullPath);
    return paths;
}
