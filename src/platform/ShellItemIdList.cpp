/*
 * Derives new addresses from existing ones by copying the items; the methods are const or static
 * and leave the list they are called on as it was. Cutting an item from either end stops at the
 * empty list, the desktop.
 */
#include "platform/ShellItemIdList.h"

ShellItemIdList ShellItemIdList::Volume(const QString& rootPath)
{
    return ShellItemIdList({{ShellItemId::Kind::Computer, {}}, {ShellItemId::Kind::Volume, rootPath}});
}

ShellItemIdList ShellItemIdList::GetNextItemId() const
{
    // The test also covers the empty list, where begin() + 1 would lie past the end.
    if (m_items.size() < 2)
        return {};
    return ShellItemIdList(std::vector<ShellItemId>(m_items.begin() + 1, m_items.end()));
}

ShellItemId ShellItemIdList::GetLastItemId() const
{
    return m_items.empty() ? ShellItemId{} : m_items.back();
}

ShellItemIdList ShellItemIdList::ConcatIdLists(const ShellItemIdList& child) const
{
    std::vector<ShellItemId> items = m_items;
    items.insert(items.end(), child.m_items.begin(), child.m_items.end());
    return ShellItemIdList(std::move(items));
}

ShellItemIdList ShellItemIdList::Child(const ShellItemId& item) const
{
    std::vector<ShellItemId> items = m_items;
    items.push_back(item);
    return ShellItemIdList(std::move(items));
}

ShellItemIdList ShellItemIdList::ChildEntry(const QString& name) const
{
    return Child({ShellItemId::Kind::Entry, name});
}

ShellItemIdList ShellItemIdList::CopyParentIdList() const
{
    if (m_items.size() < 2)
        return {};
    return ShellItemIdList(std::vector<ShellItemId>(m_items.begin(), m_items.end() - 1));
}

bool ShellItemIdList::IsSameFirstItemId(const ShellItemIdList& other) const
{
    // front() needs an item, so empty lists are settled here: equal only when both are empty.
    if (m_items.empty() || other.m_items.empty())
        return m_items.empty() && other.m_items.empty();
    return m_items.front() == other.m_items.front();
}
