/*
 * Filters the files chosen for a job and checks that the job's output fits on its destination
 * disk. Filtering builds an extension key from the file name, looks it up in the job's type
 * filter, then applies the size limit. The space check takes a VolumeSpace, from the probe if one
 * is set and otherwise from the real volume, and turns it into an empty string or a message for
 * the user. The probe is the only state shared between calls.
 */
#include "engine/sources/CJobSources.h"

#include "engine/sources/CSourceFileTypes.h"
#include "platform/LocalFileName.h"
#include "platform/ShellFormat.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CVolumeSizes.h"

namespace {

// Holds an empty function until a probe is set, and CheckFreeSpace takes empty to mean the real
// volume.
CJobSources::VolumeProbe& volumeProbe()
{
    static CJobSources::VolumeProbe probe;
    return probe;
}

CJobSources::VolumeSpace readVolume(const QString& folder)
{
    CJobSources::VolumeSpace space;
    const QString existing = CBoundedPathQuery::NearestStandingFolder(folder);
    // The default result has no mount point and nothing free, so CheckFreeSpace refuses even a job
    // of 0 bytes.
    if (existing.isEmpty())
        return space;
    // The place the folder's links lead to, as its look just found, asked
    // beside the GUI thread with a bound: a volume that does not answer (a
    // dead network mount) holds nothing.
    const QString root = CBoundedPathQuery::PlaceOf(existing);
    const bool silent = CBoundedPathQuery::IsSilentPlace(root);
    // A place already judged silent is not asked again, which spares the caller another wait.
    const std::optional<CVolumeSizes::Sizes> sizes = silent ? std::nullopt : CVolumeSizes::Instance().ReadWithin(root);
    if (!sizes) {
        // The read may have failed because this very call ran out of time, so the state is asked
        // again after it. Any other failure leaves the mount point empty, and the message then
        // names the folder that was asked about.
        space.NotAnswering = silent || CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::NotResponding;
        space.MountPoint = space.NotAnswering ? root : QString();
        return space;
    }
    space.Available = sizes->Free;
    space.MountPoint = root;
    return space;
}

} // namespace

bool CJobSources::IsSourceTypeAccepted(const DragDropFileItem& item, const QString& typeFilter)
{
    return CSourceFileTypes::ListContainsKey(typeFilter, CSourceFileTypes::MakeExtensionKey(item.FileName));
}

bool CJobSources::IsSourceLargeEnough(const DragDropFileItem& item)
{
    // The limit itself is kept: 100 bytes pass, 99 do not.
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
    // Tested first, because a silent volume also reports 0 bytes free and would otherwise be
    // described as full.
    if (space.NotAnswering)
        return DiskNotAnsweringText(space.MountPoint);
    // A job of 0 bytes passes on a full disk, where 0 < 0 is false, provided the volume could be
    // read.
    if (total < space.Available || (total == 0 && !space.MountPoint.isEmpty()))
        return QString();
    // The total is at least the free space here, so the unsigned subtraction cannot wrap: 700
    // bytes wanted with 500 free gives 200 missing.
    return FreeSpaceShortageText(space.MountPoint.isEmpty() ? folder : space.MountPoint, total - space.Available);
}

QString CJobSources::FreeSpaceShortageText(const QString& where, quint64 missing)
{
    return QStringLiteral("Free space on disk %1 is not enough, please free at least %2 on the disk.")
        .arg(LocalFileName::Display(where), FormatByteSize(missing));
}

QString CJobSources::DiskNotAnsweringText(const QString& mountPoint)
{
    return QStringLiteral("The disk %1 does not answer, please try again when it does.")
        .arg(LocalFileName::Display(mountPoint));
}

void CJobSources::SetVolumeProbeForTesting(VolumeProbe probe)
{
    volumeProbe() = std::move(probe);
}
