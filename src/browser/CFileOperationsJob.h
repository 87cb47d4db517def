#pragma once

#include "browser/CFileOperations.h"
#include "platform/CDiskJobOf.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a file-manager write did, step by step.
struct CFileOperationsOutcome : CDiskJob::Outcome {
    QString Name; // the folder made, or the new name
    CFileOperations::RenameResult Renamed = CFileOperations::RenameResult::Failed;
    QStringList Moved; // moved to the Trash
    std::vector<CFileOperations::TrashFailure> Failures; // tried and still in place

    void Merge(CFileOperationsOutcome&& step);
};

// One file-manager write (New Folder, Rename, Move to Trash) carried out
// step by step (Move to Trash: path by path) as a disk job: everything
// done, not done with the system's reason, cancelled (what had not begun
// was not done), or left to the disk (the step the disk still holds may
// yet be done).
class CFileOperationsJob : public CDiskJobOf<CFileOperationsOutcome>
{
public:
    enum class Kind { NewFolder, Rename, MoveToTrash };

    static std::unique_ptr<CFileOperationsJob> NewFolder(const QString& folder);
    static std::unique_ptr<CFileOperationsJob> Rename(const QString& folder, const QString& oldName,
                                                      const QString& newName);
    static std::unique_ptr<CFileOperationsJob> MoveToTrash(const QStringList& paths);

    Kind GetKind() const { return m_kind; }
    // Where(): the folder (New Folder), the renamed path, or the first path
    // moved to the Trash.

private:
    CFileOperationsJob(Kind kind, const QString& where, std::vector<Step> steps);

    Kind m_kind;
};
