#pragma once

#include <QString>

#include <vector>

// One step of an address in the browser's namespace.
struct ShellItemId {
    enum class Kind {
        Home, // the user's home folder, a child of the desktop
        Computer, // the mounted volumes, a child of the desktop
        FileSystemRoot, // "/", a child of the desktop
        Volume, // a mounted volume below Computer; Name is its root path
        Entry // a folder or file; Name is its name in its parent
    };
    Kind kind = Kind::Entry;
    QString Name;

    bool operator==(const ShellItemId&) const = default;
};

// An address in the browser's namespace as a value: the desktop is the
// empty list; Home, Computer or "/" come next; a volume follows Computer;
// the names of folders and files follow Home, "/" or a volume.
class ShellItemIdList
{
public:
    ShellItemIdList() = default;
    explicit ShellItemIdList(std::vector<ShellItemId> items)
        : m_items(std::move(items))
    {
    }

    static ShellItemIdList Home() { return ShellItemIdList({{ShellItemId::Kind::Home, {}}}); }
    static ShellItemIdList Computer() { return ShellItemIdList({{ShellItemId::Kind::Computer, {}}}); }
    static ShellItemIdList FileSystemRoot() { return ShellItemIdList({{ShellItemId::Kind::FileSystemRoot, {}}}); }
    static ShellItemIdList Volume(const QString& rootPath);

    bool IsDesktop() const { return m_items.empty(); }
    const std::vector<ShellItemId>& Items() const { return m_items; }

    // The number of items (0 for the desktop).
    int GetIdListSize() const { return static_cast<int>(m_items.size()); }
    // The list after its first item; the desktop when it has one item or none.
    ShellItemIdList GetNextItemId() const;
    // The last item; an Entry with an empty name for the desktop.
    ShellItemId GetLastItemId() const;
    // This list followed by `child`.
    ShellItemIdList ConcatIdLists(const ShellItemIdList& child) const;
    ShellItemIdList Child(const ShellItemId& item) const;
    ShellItemIdList ChildEntry(const QString& name) const;
    // All items but the last; the desktop for a list of one item or none.
    ShellItemIdList CopyParentIdList() const;
    // Whether both lists start with the same item (two desktops are the same).
    bool IsSameFirstItemId(const ShellItemIdList& other) const;

    bool operator==(const ShellItemIdList&) const = default;

private:
    std::vector<ShellItemId> m_items;
};
