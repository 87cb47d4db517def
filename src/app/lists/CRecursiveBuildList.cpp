/*
 * Keeps a walk's records until they are freed.
 */
#include "app/lists/CRecursiveBuildList.h"

#include <numeric>

void CRecursiveBuildList::SetItems(std::vector<DragDropFileItem> items)
{
    m_items = std::move(items);
    // Set even when the walk found nothing, so recursive building counts as on with 0 records.
    m_holdsItems = true;
}

std::vector<int> CRecursiveBuildList::GetRecursiveAllIndexes() const
{
    std::vector<int> positions(m_items.size());
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

void CRecursiveBuildList::FreeRecursiveItems()
{
    m_items.clear();
    // clear() alone keeps the capacity.
    m_items.shrink_to_fit();
    m_holdsItems = false;
}
