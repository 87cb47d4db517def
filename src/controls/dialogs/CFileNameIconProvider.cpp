#include "controls/dialogs/CFileNameIconProvider.h"

#include <QMimeDatabase>

QIcon CFileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    if (!info.isFile()) // a FIFO, device or socket: no type to show
        return icon(File);
    return IconOfType(TypeOfName(info.fileName()), icon(File));
}

QString CFileNameIconProvider::type(const QFileInfo& info) const
{
    // Qt's own answer reads the file only for a regular file.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType type = TypeOfName(info.fileName());
    return type.comment().isEmpty() ? type.name() : type.comment();
}

QIcon CFileNameIconProvider::IconOfEntry(const QString& name, bool folder)
{
    static const CFileNameIconProvider provider;
    if (folder)
        return provider.icon(Folder);
    return IconOfType(TypeOfName(name), provider.icon(File));
}

QMimeType CFileNameIconProvider::TypeOfName(const QString& fileName)
{
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    return types.isEmpty() ? database.mimeTypeForName(QStringLiteral("application/octet-stream")) : types.first();
}

QIcon CFileNameIconProvider::IconOfType(const QMimeType& type, const QIcon& fallback)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon.isNull() ? fallback : icon;
}
