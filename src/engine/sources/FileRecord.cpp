#include "engine/sources/FileRecord.h"

#include "platform/LocalFileName.h"
#include "platform/ShellNamespace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry of a path as its folder lists it; a path that names no entry
// of a folder (the root, or a path ending in "/") is read through the
// entry it stands for.
bool readEntry(const QString& path, ShellChild& entry)
{
    const QString clean = QDir::cleanPath(path);
    if (clean != QStringLiteral("/"))
        return ShellNamespace::ReadEntry(clean, entry);
    const QFileInfo root(clean);
    if (!root.isDir())
        return false;
    entry.DisplayName = clean;
    entry.Path = clean;
    entry.Attributes = ShellAttributes::kFolder;
    entry.LastWriteTime = root.lastModified();
    return true;
}

} // namespace

DragDropFileItem FileRecord::FromEntry(const ShellChild& entry)
{
    DragDropFileItem item;
    Update(item, entry);
    return item;
}

void FileRecord::Update(DragDropFileItem& item, const ShellChild& entry)
{
    item.FullPath = entry.Path;
    item.FileName = entry.DisplayName;
    item.Attributes = entry.Attributes;
    item.Size = entry.Size;
    item.LastWriteTime = entry.LastWriteTime;
}

DragDropFileItem FileRecord::FromStat(const QString& folder, const QByteArray& name, const struct stat& info, bool link)
{
    ShellChild entry;
    ShellNamespace::DescribeEntry(name, info, link, entry);
    entry.DisplayName = LocalFileName::Decode(name);
    entry.Path = folder + entry.DisplayName;
    return FromEntry(entry);
}

DragDropFileItem FileRecord::FromName(const QString& folder, const QByteArray& name)
{
    DragDropFileItem item;
    item.FileName = LocalFileName::Decode(name);
    item.FullPath = folder + item.FileName;
    return item;
}

bool FileRecord::Refresh(DragDropFileItem& item)
{
    ShellChild entry;
    if (item.FullPath.isEmpty() || !readEntry(item.FullPath, entry))
        return false;
    // The entry was read through a link: RegularFile tells its target's kind.
    if (!(entry.Attributes & ShellAttributes::kFolder) && !entry.RegularFile)
        return false;
    entry.Path = item.FullPath;
    Update(item, entry);
    return true;
}

std::optional<DragDropFileItem> FileRecord::FromPath(const QString& path)
{
    DragDropFileItem item;
    item.FullPath = path;
    if (!Refresh(item))
        return std::nullopt;
    return item;
}
