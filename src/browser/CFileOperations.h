#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The file-manager operations of the browser on disk. None replaces an
// existing file, and a failure keeps the file where it was.
class CFileOperations
{
public:
    // A name a user may give a file here: not empty, not "." or "..", no
    // "/" and no NUL, so that it cannot lead out of its folder.
    static bool IsValidNewName(const QString& name);

    enum class RenameResult { Renamed, InvalidName, TargetExists, NotFound, Failed, NoAnswer };
    // Renames `oldName` in `folder` to `newName`; never replaces a file or
    // folder that has that name (RenameWithoutReplacing: the check and the
    // rename are one step wherever the file system allows).
    static RenameResult Rename(const QString& folder, const QString& oldName, const QString& newName,
                               QString* reason = nullptr);

    // `name` when it is free in `folder`, else "name (2)", "name (3)", …
    // with any extension kept after the number; "" when every number up to
    // kMaxNumber is taken.
    static QString FreeName(const QString& folder, const QString& name);
    static constexpr int kMaxNumber = 9999;
    // Makes "New Folder" (numbered when taken); its name, or "" with a reason.
    static QString MakeNewFolder(const QString& folder, QString* reason = nullptr);

    struct TrashFailure {
        QString Path;
        QString Reason;
    };
    // Moves each path to the desktop's trash; the paths that stay, and why.
    static std::vector<TrashFailure> MoveToTrash(const QStringList& paths);

    // The same for a caller that must go on answering (the GUI thread):
    // each looks at the disk only through the door (CBoundedPathQuery).
    // Where the folder's disk is known not to answer nothing is done; where
    // the work does not end within the door's bound it is left to end on
    // its own. Either way the result says the disk does not answer
    // (NoAnswer, that text as the reason, or no list of failures).
    static RenameResult RenameThroughDoor(const QString& folder, const QString& oldName, const QString& newName,
                                          QString* reason = nullptr);
    static QString MakeNewFolderThroughDoor(const QString& folder, QString* reason = nullptr);
    static std::optional<std::vector<TrashFailure>> MoveToTrashThroughDoor(const QStringList& paths);
};
