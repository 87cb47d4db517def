#include "filelists/CShellIcons.h"

#include "platform/ShellNamespace.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

CShellIcons& CShellIcons::Instance()
{
    static CShellIcons icons;
    return icons;
}

int CShellIcons::iconIndex(const QString& key, const QIcon& icon)
{
    const auto found = m_indexByType.constFind(key);
    if (found != m_indexByType.constEnd())
        return *found;
    m_icons.push_back(icon);
    const int index = static_cast<int>(m_icons.size()) - 1;
    m_indexByType.insert(key, index);
    return index;
}

namespace {

// The type a file name matches (the first when several do); the generic
// type when none does.
QMimeType typeByName(const QString& fileName)
{
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    return types.isEmpty() ? database.mimeTypeForName(QStringLiteral("application/octet-stream")) : types.first();
}

} // namespace

QString CShellIcons::TypeName(const QString& fileName, bool folder, bool volume)
{
    if (volume)
        return QStringLiteral("Volume");
    if (folder)
        return QStringLiteral("Folder");
    return typeByName(fileName).comment();
}

void CShellIcons::Fetch(DragDropFileItem& item, bool isVolume)
{
    if (item.IconIndex >= 0)
        return;
    static const QFileIconProvider provider;
    if (isVolume) {
        item.TypeName = TypeName(item.FileName, false, true);
        item.IconIndex = iconIndex(QStringLiteral("volume"), provider.icon(QFileIconProvider::Drive));
        return;
    }
    if (item.Attributes & ShellAttributes::kFolder) {
        item.TypeName = TypeName(item.FileName, true);
        item.IconIndex = iconIndex(QStringLiteral("inode/directory"), provider.icon(QFileIconProvider::Folder));
        return;
    }
    const QMimeType type = typeByName(item.FileName);
    item.TypeName = type.comment();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = provider.icon(QFileIconProvider::File);
    item.IconIndex = iconIndex(type.name(), icon);
}

QIcon CShellIcons::Icon(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_icons.size()))
        return {};
    return m_icons[static_cast<size_t>(index)];
}
