#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>
#include <QStringList>

#include <functional>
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

    // The item passes the type filter and, unless `listFileMode`, the size check.
    static bool IsSourceKept(const DragDropFileItem& item, const QString& typeFilter, bool listFileMode);
    // The chosen items, in order, that are kept.
    static std::vector<DragDropFileItem> FilterSources(const std::vector<DragDropFileItem>& chosen,
                                                       const QString& typeFilter, bool listFileMode);

    static quint64 GetTotalSourceSize(const std::vector<DragDropFileItem>& sources);
    // The full paths of the sources, in order.
    static QStringList SourcePaths(const std::vector<DragDropFileItem>& sources);
    // The program's one size text ("1.50 MB", ShellFormat::ByteSize).
    static QString FormatByteSize(quint64 bytes);

    // The free-space test of a job that writes `total` bytes into `folder`
    // (a folder not made yet counts as the nearest existing one above it):
    // "" when the total is below what the folder's volume has free for the
    // user, else the message naming the volume's mount point and the
    // shortfall. A volume that cannot be read has nothing free.
    static QString CheckFreeSpace(quint64 total, const QString& folder);
    // The refusal of a volume, named by `where`, that lacks `missing` bytes.
    static QString FreeSpaceShortageText(const QString& where, quint64 missing);
    // The message for a destination whose disk (its mount point
    // `mountPoint`) does not answer.
    static QString DiskNotAnsweringText(const QString& mountPoint);

    // What the test reads of a volume.
    struct VolumeSpace {
        QString MountPoint; // "" when the folder is on no readable volume
        quint64 Available = 0;
        bool NotAnswering = false; // its volume did not answer in time (MountPoint is its root)
    };
    using VolumeProbe = std::function<VolumeSpace(const QString& folder)>;
    // Replaces the volume reader until reset with nullptr (tests).
    static void SetVolumeProbeForTesting(VolumeProbe probe);
};
