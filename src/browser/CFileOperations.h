#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The file-manager operations of the browser on disk. None replaces an
// existing file, and a failure keeps the file where it was. Each looks at
// the disk, so each runs on a worker (CFileOperationsJob), never on the
// GUI thread.
class CFileOperations
{
public:
    // A name a user may give a file here: not empty, not "." or "..", no
    // "/" and no NUL, so that it cannot lead out of its folder.
    static bool IsValidNewName(const QString& name);

    enum class RenameResult { Renamed, InvalidName, TargetExists, NotFound, Failed };
    // Renames `oldName` in `folder` to `newName`; never replaces a file or
    // folder that has that name (RenameWithoutReplacing: the check and the
    // rename are one step wherever the file system allows). A name the
    // folder's disk cannot hold (FatNameProblem) is refused before anything
    // is touched. A change of case alone is made where the disk takes both
    // spellings for one name. `reason`: the system's reason of a failure.
    static RenameResult Rename(const QString& folder, const QString& oldName, const QString& newName,
                               QString* reason = nullptr);

    // Whether a file system of this type (the mount table's) holds names as
    // FAT does: vfat, msdos, exfat, and FUSE servers of FAT or exFAT.
    static bool IsFatFileSystemType(const QByteArray& type);
    // Why `name` cannot be a name on a FAT disk of type `type` (the
    // characters it holds that such a disk does not allow, a trailing dot
    // or space); empty when it can.
    static QString FatNameProblem(const QString& name, const QByteArray& type);
    // The mount table's type of the file system that holds `folder`, links
    // followed (a look at the disk).
    static QByteArray FileSystemTypeOf(const QString& folder);

    // `name` when it is free in `folder`, else "name (2)", "name (3)", …
    // with any extension kept after the number; "" when every number up to
    // kMaxNumber is taken.
    static QString FreeName(const QString& folder, const QString& name);
    static constexpr int kMaxNumber = 9999;
    // Makes "New Folder" (numbered when taken); its name, or "" with the
    // system's reason.
    static QString MakeNewFolder(const QString& folder, QString* reason = nullptr);

    struct TrashFailure {
        QString Path;
        QString Reason;
    };
    // Moves one path to the desktop's trash; the reason when it stays.
    static std::optional<TrashFailure> MoveToTrash(const QString& path);
};
