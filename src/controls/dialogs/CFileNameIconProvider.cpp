#include "controls/dialogs/CFileNameIconProvider.h"

#include <QHash>
#include <QMimeDatabase>

#include <mutex>

QIcon CFileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    if (!info.isFile()) // a FIFO, device or socket: no type to show
        return icon(File);
    return IconOfType(KeptTypeOfName(info.fileName()), icon(File));
}

QString CFileNameIconProvider::type(const QFileInfo& info) const
{
    // Qt's own answer reads the file only for a regular file.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const NameType type = KeptTypeOfName(info.fileName());
    return type.comment.isEmpty() ? type.name : type.comment;
}

QIcon CFileNameIconProvider::IconOfEntry(const QString& name, bool folder)
{
    static const CFileNameIconProvider provider;
    if (folder)
        return provider.icon(Folder);
    return IconOfType(KeptTypeOfName(name), provider.icon(File));
}

QMimeType CFileNameIconProvider::TypeOfName(const QString& fileName)
{
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    return types.isEmpty() ? database.mimeTypeForName(QStringLiteral("application/octet-stream")) : types.first();
}

CFileNameIconProvider::NameType CFileNameIconProvider::KeptTypeOfName(const QString& fileName)
{
    static std::mutex mutex;
    static QHash<QString, NameType> kept; // by ending, ".jpg"
    const qsizetype dot = fileName.indexOf(u'.');
    const bool keptByEnding = dot >= 0 && dot == fileName.lastIndexOf(u'.') && dot + 1 < fileName.size();
    const QString ending = keptByEnding ? fileName.mid(dot) : QString();
    if (keptByEnding) {
        const std::lock_guard lock(mutex);
        if (const auto found = kept.constFind(ending); found != kept.constEnd())
            return *found;
    }
    const QMimeType type = TypeOfName(fileName);
    NameType answer{type.name(), type.comment(), type.iconName(), type.genericIconName()};
    if (keptByEnding) {
        const std::lock_guard lock(mutex);
        kept.insert(ending, answer);
    }
    return answer;
}

QIcon CFileNameIconProvider::IconOfType(const NameType& type, const QIcon& fallback)
{
    QIcon icon = QIcon::fromTheme(type.iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName);
    return icon.isNull() ? fallback : icon;
}
