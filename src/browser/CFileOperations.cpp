#include "browser/CFileOperations.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"
#include "platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

bool exists(const QString& path)
{
    // A dangling link counts: its name is taken.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

CFileOperations::RenameResult failedWithBothNames(int error, QString* reason)
{
    if (reason)
        *reason = QStringLiteral("The file now has both names: the old one could not be removed (%1).")
                      .arg(QString::fromLocal8Bit(std::strerror(error)));
    return CFileOperations::RenameResult::Failed;
}

} // namespace

bool CFileOperations::IsValidNewName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

CFileOperations::RenameResult CFileOperations::Rename(const QString& folder, const QString& oldName,
                                                      const QString& newName, QString* reason)
{
    if (!IsValidNewName(newName) || !IsValidNewName(oldName)) {
        if (reason)
            *reason = QStringLiteral("The name \"%1\" is not allowed.").arg(newName);
        return RenameResult::InvalidName;
    }
    const QByteArray from = LocalFileName::Encode(joined(folder, oldName));
    const QByteArray to = LocalFileName::Encode(joined(folder, newName));
    const NoReplaceRenameResult renamed = RenameWithoutReplacing(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    // Linked under the new name but still under the old one: the new name
    // goes again, so that a failure leaves the file as it was.
    if (renamed.oldNameKept && ::unlink(to.constData()) != 0)
        return failedWithBothNames(renamed.oldNameKept, reason);
    if (renamed.placed() && !renamed.oldNameKept)
        return RenameResult::Renamed;
    const int error = renamed.placed() ? renamed.oldNameKept : renamed.error;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(error));
    if (error == EEXIST || error == ENOTEMPTY)
        return RenameResult::TargetExists;
    if (error == ENOENT)
        return RenameResult::NotFound;
    return RenameResult::Failed;
}

QString CFileOperations::FreeName(const QString& folder, const QString& name)
{
    if (!exists(joined(folder, name)))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    // A folder where every name seems taken ends the search at its bound.
    for (int n = 2; n <= kMaxNumber; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!exists(joined(folder, candidate)))
            return candidate;
    }
    return QString();
}

QString CFileOperations::MakeNewFolder(const QString& folder, QString* reason)
{
    // Another program may take the name between the test and the mkdir: try again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = FreeName(folder, QStringLiteral("New Folder"));
        if (name.isEmpty()) {
            if (reason)
                *reason = QStringLiteral("No new folder can be created in \"%1\": every name up to \"New Folder (%2)\" "
                                         "is taken.")
                              .arg(folder)
                              .arg(kMaxNumber);
            return {};
        }
        if (QDir(folder).mkdir(name))
            return name;
        if (!QDir(folder).exists()) {
            if (reason)
                *reason = QStringLiteral("The folder \"%1\" cannot be written.").arg(folder);
            return {};
        }
        if (!exists(joined(folder, name))) {
            if (reason)
                *reason = QStringLiteral("The folder \"%1\" cannot be written.").arg(folder);
            return {};
        }
    }
    return {};
}

std::vector<CFileOperations::TrashFailure> CFileOperations::MoveToTrash(const QStringList& paths)
{
    std::vector<TrashFailure> failures;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.moveToTrash())
            failures.push_back({path, file.errorString()});
    }
    return failures;
}

CFileOperations::RenameResult CFileOperations::RenameThroughDoor(const QString& folder, const QString& oldName,
                                                                 const QString& newName, QString* reason)
{
    struct Answer {
        RenameResult result;
        QString reason;
    };
    const std::optional<Answer> answer = CBoundedPathQuery::Ask<Answer>(folder, [folder, oldName, newName] {
        Answer done;
        done.result = Rename(folder, oldName, newName, &done.reason);
        return done;
    });
    if (reason)
        *reason = answer ? answer->reason : CBoundedPathQuery::NoAnswerText(folder);
    return answer ? answer->result : RenameResult::NoAnswer;
}

QString CFileOperations::MakeNewFolderThroughDoor(const QString& folder, QString* reason)
{
    using Answer = std::pair<QString, QString>; // the name made, the reason
    const std::optional<Answer> answer = CBoundedPathQuery::Ask<Answer>(folder, [folder] {
        Answer done;
        done.first = MakeNewFolder(folder, &done.second);
        return done;
    });
    if (reason)
        *reason = answer ? answer->second : CBoundedPathQuery::NoAnswerText(folder);
    return answer ? answer->first : QString();
}

std::optional<std::vector<CFileOperations::TrashFailure>>
CFileOperations::MoveToTrashThroughDoor(const QStringList& paths)
{
    if (paths.isEmpty())
        return std::vector<TrashFailure>();
    // The paths are the selection of one folder: its disk answers for all.
    return CBoundedPathQuery::Ask<std::vector<TrashFailure>>(paths.first(), [paths] { return MoveToTrash(paths); });
}
