#include "browser/CFileOperations.h"

#include "platform/CVolumeService.h"
#include "platform/LocalFileName.h"
#include "platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encodedIn(const QString& folder, const QString& name)
{
    return LocalFileName::Encode(joined(folder, name));
}

NoReplaceRenameResult renameWithin(const QString& folder, const QString& from, const QString& to)
{
    return RenameWithoutReplacing(AT_FDCWD, encodedIn(folder, from).constData(), AT_FDCWD,
                                  encodedIn(folder, to).constData());
}

bool isCaseOnlyChange(const QString& from, const QString& to)
{
    return from != to && from.compare(to, Qt::CaseInsensitive) == 0;
}

// Whether `folder` lists an entry spelled exactly `name`, case included.
bool holdsExactly(const QString& folder, const QString& name)
{
    const QByteArray wanted = LocalFileName::Encode(name);
    DIR* listing = ::opendir(LocalFileName::Encode(folder).constData());
    if (!listing)
        return true; // unknown: taken
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (wanted == entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// A disk that takes both spellings for one name says the new one is taken
// by the file itself: the file goes through a hidden name of its own, so
// that neither step meets a taken name (a plain rename there may do
// nothing, or remove the "other" file, which is this one).
NoReplaceRenameResult renameCaseOnly(const QString& folder, const QString& from, const QString& to)
{
    QString hidden;
    for (int n = 0; hidden.isEmpty() || exists(joined(folder, hidden)); ++n)
        hidden = QStringLiteral(".%1.rename-%2-%3").arg(to).arg(::getpid()).arg(n);
    NoReplaceRenameResult step = renameWithin(folder, from, hidden);
    if (!step.placed() || step.oldNameKept)
        return step;
    step = renameWithin(folder, hidden, to);
    if (step.placed())
        return step;
    // The file keeps its old name after all.
    renameWithin(folder, hidden, from);
    return step;
}

CFileOperations::RenameResult failedWithBothNames(int error, QString* reason)
{
    if (reason)
        *reason =
            QStringLiteral("The file now has both names: the old one could not be removed (%1).").arg(errnoText(error));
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
    // A name such a disk cannot hold is refused before anything is touched:
    // fusefat otherwise loses the file.
    if (const QString problem = FatNameProblem(newName, FileSystemTypeOf(folder)); !problem.isEmpty()) {
        if (reason)
            *reason = problem;
        return RenameResult::InvalidName;
    }
    NoReplaceRenameResult renamed = renameWithin(folder, oldName, newName);
    if (renamed.error == EEXIST && isCaseOnlyChange(oldName, newName) && !holdsExactly(folder, newName))
        renamed = renameCaseOnly(folder, oldName, newName);
    // Linked under the new name but still under the old one: the new name
    // goes again, so that a failure leaves the file as it was.
    if (renamed.oldNameKept && ::unlink(encodedIn(folder, newName).constData()) != 0)
        return failedWithBothNames(renamed.oldNameKept, reason);
    if (renamed.placed() && !renamed.oldNameKept)
        return RenameResult::Renamed;
    const int error = renamed.placed() ? renamed.oldNameKept : renamed.error;
    if (reason)
        *reason = errnoText(error);
    if (error == EEXIST || error == ENOTEMPTY)
        return RenameResult::TargetExists;
    if (error == ENOENT)
        return RenameResult::NotFound;
    return RenameResult::Failed;
}

bool CFileOperations::IsFatFileSystemType(const QByteArray& type)
{
    const QByteArray lowered = type.toLower();
    if (lowered == "vfat" || lowered == "msdos" || lowered == "exfat" || lowered == "umsdos")
        return true;
    // FUSE servers name themselves after the mount's type: fuse.fusefat, fuse.exfat.
    return lowered.startsWith("fuse") && lowered.contains("fat");
}

QString CFileOperations::FatNameProblem(const QString& name, const QByteArray& type)
{
    if (!IsFatFileSystemType(type))
        return {};
    static const QString kRefused = QStringLiteral("?*:<>\"|\\");
    QStringList found;
    for (const QChar c : name) {
        const QString shown = c.unicode() < 0x20 ? QStringLiteral("control characters") : QString(c);
        if ((kRefused.contains(c) || c.unicode() < 0x20) && !found.contains(shown))
            found << shown;
    }
    const bool badEnd = name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '));
    if (found.isEmpty() && !badEnd)
        return {};
    QString problem = QStringLiteral("This disk (%1) does not allow the characters ? * : < > \" | \\ or control "
                                     "characters in a name, nor a name that ends in a dot or a space")
                          .arg(QString::fromUtf8(type));
    if (!found.isEmpty())
        problem += QStringLiteral("; \"%1\" holds %2").arg(name, found.join(QLatin1Char(' ')));
    else
        problem += QStringLiteral("; \"%1\" ends in one").arg(name);
    return problem + QLatin1Char('.');
}

QByteArray CFileOperations::FileSystemTypeOf(const QString& folder)
{
    const QList<MountFacts> mounts = CVolumeService::Mounts();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString root = CVolumeService::MountRootOf(canonical.isEmpty() ? folder : canonical, mounts);
    QByteArray type;
    // The last mount on a point is the one seen there.
    for (const MountFacts& mount : mounts) {
        if (mount.rootPath == root)
            type = mount.fileSystemType;
    }
    return type;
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
        if (::mkdir(encodedIn(folder, name).constData(), 0777) == 0)
            return name;
        if (errno != EEXIST) {
            if (reason)
                *reason = errnoText(errno) + QLatin1Char('.');
            return {};
        }
    }
    if (reason)
        *reason = errnoText(EEXIST) + QLatin1Char('.');
    return {};
}

std::optional<CFileOperations::TrashFailure> CFileOperations::MoveToTrash(const QString& path)
{
    QFile file(path);
    if (file.moveToTrash())
        return std::nullopt;
    return TrashFailure{path, file.errorString()};
}
