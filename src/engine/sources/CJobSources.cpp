#include "CJobSources.h"

#include "CSourceFileTypes.h"
#include "ShellFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

CJobSources::VolumeProbe& volumeProbe()
{
    static CJobSources::VolumeProbe probe;
    return probe;
}

// The nearest folder at or above `folder` that exists: the volume a folder
// not made yet will be on.
QString existingFolder(QString folder)
{
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    return folder;
}

CJobSources::VolumeSpace readVolume(const QString& folder)
{
    CJobSources::VolumeSpace space;
    const QString existing = existingFolder(folder);
    if (existing.isEmpty())
        return space;
    const QStorageInfo volume(existing);
    if (!volume.isValid())
        return space;
    space.MountPoint = volume.rootPath();
    if (volume.isReady())
        space.Available = static_cast<quint64>(qMax<qint64>(volume.bytesAvailable(), 0));
    return space;
}

} // namespace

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
    return ShellFormat::ByteSize(bytes);
}

QStringList CJobSources::SourcePaths(const std::vector<DragDropFileItem>& sources)
{
    QStringList paths;
    for (const DragDropFileItem& item : sources)
        paths.append(item.FullPath);
    return paths;
}

QString CJobSources::CheckFreeSpace(quint64 total, const QString& folder)
{
    const VolumeSpace space = volumeProbe() ? volumeProbe()(folder) : readVolume(folder);
    if (total < space.Available)
        return QString();
    const QString volume = space.MountPoint.isEmpty() ? folder : space.MountPoint;
    return QStringLiteral("Free space on disk %1 is not enough, please free at least %2 on the disk.")
        .arg(volume, FormatByteSize(total - space.Available));
}

void CJobSources::SetVolumeProbeForTesting(VolumeProbe probe)
{
    volumeProbe() = std::move(probe);
}
