#include "browser/CMoveSourceRemover.h"

#include "platform/LocalFileName.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString removalFailure(int error)
{
    return QStringLiteral("could not be removed: ") + QString::fromLocal8Bit(std::strerror(error));
}

const QString kChanged = QStringLiteral("changed while it was moved");
const QString kAdded = QStringLiteral("added while it was moved");

} // namespace

void CMoveSourceRemover::NoteCopied(const QString& path, const struct stat& copied)
{
    Entry entry;
    entry.Path = path;
    entry.Device = copied.st_dev;
    entry.Inode = copied.st_ino;
    entry.Type = copied.st_mode & S_IFMT;
    entry.Size = copied.st_size;
    entry.Modified = copied.st_mtim;
    m_entries.push_back(entry);
    m_noted.insert(path);
}

QStringList CMoveSourceRemover::RemoveCopied(const std::atomic<bool>& cancel, bool& cancelled)
{
    cancelled = false;
    // Noted folders come before what they hold: backwards, each folder
    // comes after everything in it.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (cancel) {
            cancelled = true;
            break;
        }
        removeEntry(*entry);
    }
    return m_changed + m_added;
}

bool CMoveSourceRemover::isUnchanged(const Entry& entry, const struct stat& now) const
{
    if (now.st_dev != entry.Device || now.st_ino != entry.Inode || (now.st_mode & S_IFMT) != entry.Type)
        return false;
    if (entry.Type == S_IFDIR)
        return true; // its own times change with every entry removed from it
    return now.st_size == entry.Size && now.st_mtim.tv_sec == entry.Modified.tv_sec
           && now.st_mtim.tv_nsec == entry.Modified.tv_nsec;
}

void CMoveSourceRemover::removeEntry(const Entry& entry)
{
    if (const auto kept = m_keep.constFind(entry.Path); kept != m_keep.cend()) {
        keep(entry.Path, kept.value());
        return;
    }
    const QByteArray path = LocalFileName::Encode(entry.Path);
    struct stat now {
    };
    if (lstat(path.constData(), &now) != 0)
        return; // gone meanwhile: its copy is all there is
    if (!isUnchanged(entry, now)) {
        keep(entry.Path, kChanged);
        return;
    }
    const bool folder = entry.Type == S_IFDIR;
    if ((folder ? rmdir(path.constData()) : unlink(path.constData())) == 0 || errno == ENOENT)
        return;
    if (folder && (errno == ENOTEMPTY || errno == EEXIST))
        nameAdded(entry.Path);
    else
        keep(entry.Path, removalFailure(errno));
}

// A folder that stays because it still holds something: what it holds that
// was not copied came meanwhile; the rest was named already.
void CMoveSourceRemover::nameAdded(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!m_noted.contains(path))
            m_added << path + QStringLiteral(": ") + kAdded;
    }
}

void CMoveSourceRemover::keep(const QString& path, const QString& reason)
{
    m_changed << path + QStringLiteral(": ") + reason;
}
