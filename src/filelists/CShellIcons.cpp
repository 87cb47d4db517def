/*
 * Gives records a type name and an icon index, and keeps one icon for all records of a type. Fetch
 * tries the volume, offline and folder cases before the file name, and iconIndex finds or stores
 * the icon that Icon later returns. An index below zero marks a record not filled yet.
 */
#include "filelists/CShellIcons.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/ShellNamespace.h"

#include <QFileIconProvider>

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
    // Icons are only appended, so an index held by a record keeps its meaning. The first icon
    // given for a key stays; later ones are ignored.
    m_icons.push_back(icon);
    const int index = static_cast<int>(m_icons.size()) - 1;
    m_indexByType.insert(key, index);
    return index;
}

QString CShellIcons::TypeName(const QString& fileName, bool folder, bool volume)
{
    if (volume)
        return QStringLiteral("Volume");
    if (folder)
        return QStringLiteral("Folder");
    const std::optional<CFileTypeTable::Type> type = CFileNameIconProvider::TypeOfName(fileName);
    return type ? type->comment : QString();
}

void CShellIcons::Forget(DragDropFileItem& item)
{
    // Fetch tests only the index, so this is what lets it run again.
    item.IconIndex = -1;
    item.TypeName.clear();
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
    // Tested before the folder flag, so a record carrying both is named as a link.
    if (item.Attributes & ShellAttributes::kOffline) {
        item.TypeName = QStringLiteral("Link (not responding)");
        item.IconIndex = iconIndex(QStringLiteral("inode/symlink"), provider.icon(QFileIconProvider::File));
        return;
    }
    if (item.Attributes & ShellAttributes::kFolder) {
        item.TypeName = TypeName(item.FileName, true);
        item.IconIndex = iconIndex(QStringLiteral("inode/directory"), provider.icon(QFileIconProvider::Folder));
        return;
    }
    const std::optional<CFileTypeTable::Type> type = CFileNameIconProvider::TypeOfName(item.FileName);
    if (!type)
        return; // the type table is unread: fetched again once it arrives
    item.TypeName = type->comment;
    item.IconIndex =
        iconIndex(type->name, CFileNameIconProvider::IconOfType(*type, provider.icon(QFileIconProvider::File)));
}

QIcon CShellIcons::Icon(int index) const
{
    // A record still at -1 gets an empty icon, so its row can be drawn before its type is known.
    if (index < 0 || index >= static_cast<int>(m_icons.size()))
        return {};
    return m_icons[static_cast<size_t>(index)];
}
