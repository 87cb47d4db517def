#include "engine/sources/CJobSources.h"

#include "engine/sources/CSourceFileTypes.h"
#include "platform/LocalFileName.h"
#include "platform/ShellFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/statvfs.h>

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
    while (!folder.isEmpty() && !LocalFileName::IsFolder(folder)) {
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
    // Asked by the folder's bytes: QStorageInfo cannot name a folder whose
    // name is not UTF-8.
    struct statvfs info {
    };
    if (::statvfs(LocalFileName::Encode(existing).constData(), &info) != 0)
        return space;
    space.Available = quint64(info.f_bavail) * quint64(info.f_frsize);
    const QStorageInfo volume(existing);
    space.MountPoint = volume.isValid() ? volume.rootPath() : existing;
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

bool CJobSources::IsSourceKept(const DragDropFileItem& item, const QString& typeFilter, bool listFileMode)
{
    return IsSourceTypeAccepted(item, typeFilter) && (listFileMode || IsSourceLargeEnough(item));
}

std::vector<DragDropFileItem> CJobSources::FilterSources(const std::vector<DragDropFileItem>& chosen,
                                                         const QString& typeFilter, bool listFileMode)
{
    std::vector<DragDropFileItem> kept;
    kept.reserve(chosen.size());
    for (const DragDropFileItem& item : chosen) {
        if (IsSourceKept(item, typeFilter, listFileMode))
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
    if (total < space.Available || (total == 0 && !space.MountPoint.isEmpty()))
        return QString();
    const QString volume = LocalFileName::Display(space.MountPoint.isEmpty() ? folder : space.MountPoint);
    return QStringLiteral("Free space on disk %1 is not enough, please free at least %2 on the disk.")
        .arg(volume, FormatByteSize(total - space.Available));
}

void CJobSources::SetVolumeProbeForTesting(VolumeProbe probe)
{
    volumeProbe() = std::move(probe);
}
