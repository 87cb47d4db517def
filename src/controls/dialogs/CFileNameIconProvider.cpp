/*
 * Picks icons and type names for files from the file name's type, with the theme supplying the
 * images. The QFileInfo overrides ask what kind of entry it is, while IconOfEntry is told by its
 * caller and needs only a name. Both end in IconOfType for files of a known type.
 */
#include "controls/dialogs/CFileNameIconProvider.h"

#include "platform/CFileTypes.h"

QIcon CFileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const std::optional<CFileTypeTable::Type> type = TypeOfName(info.fileName());
    if (!info.isFile() || !type) // a FIFO, device or socket: no type to show
        return icon(File);
    return IconOfType(*type, icon(File));
}

QString CFileNameIconProvider::type(const QFileInfo& info) const
{
    // Qt's own answer reads the file only for a regular file.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const std::optional<CFileTypeTable::Type> type = TypeOfName(info.fileName());
    return type ? type->comment : QString();
}

namespace {

const CFileNameIconProvider& sharedProvider()
{
    static const CFileNameIconProvider provider;
    return provider;
}

} // namespace

QIcon CFileNameIconProvider::IconOfEntry(const QString& name, bool folder)
{
    if (folder)
        return sharedProvider().icon(Folder);
    const std::optional<CFileTypeTable::Type> type = TypeOfName(name);
    // An unknown type gives a null icon here, unlike icon(), which falls back to the plain file
    // icon.
    return type ? IconOfType(*type, PlainFileIcon()) : QIcon();
}

QIcon CFileNameIconProvider::PlainFileIcon()
{
    return sharedProvider().icon(File);
}

std::optional<CFileTypeTable::Type> CFileNameIconProvider::TypeOfName(const QString& fileName)
{
    return CFileTypes::TypeOfFileName(fileName);
}

QIcon CFileNameIconProvider::IconOfType(const CFileTypeTable::Type& type, const QIcon& fallback)
{
    // The type's own icon is tried first, then its generic one, then the fallback, as a theme may
    // lack either.
    QIcon icon = QIcon::fromTheme(type.iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName);
    return icon.isNull() ? fallback : icon;
}
