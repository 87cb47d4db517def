/*
 * Answers a build's questions from the drag-and-drop pane, where a position is simply the row
 * number. While no view is set, or the view has been destroyed, the filter, the positions and the
 * sizes come back empty or zero.
 */
#include "app/lists/CDragDropBuildList.h"

#include "app/lists/CDragDropFileListView.h"

#include <numeric>

CDragDropBuildList::CDragDropBuildList(IBuildFileList& folder)
    : m_folder(folder)
{
}

QString CDragDropBuildList::GetFileFilter() const
{
    return m_view ? m_view->GetFilterExtensions() : QString();
}

std::vector<int> CDragDropBuildList::GetAllItemIndexes() const
{
    std::vector<int> positions(m_view ? size_t(m_view->GetItemCount()) : 0);
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

std::vector<int> CDragDropBuildList::GetSelectedItemIndexes() const
{
    std::vector<int> positions;
    if (!m_view)
        return positions;
    const int count = m_view->GetItemCount();
    for (int i : m_view->GetSelectedRows()) {
        // Rows outside the list are dropped: with 3 rows only 0, 1 and 2 pass.
        if (i >= 0 && i < count)
            positions.push_back(i);
    }
    return positions;
}

DragDropFileItem CDragDropBuildList::GetBuildItem(int position) const
{
    return m_view ? m_view->GetItemAt(position) : DragDropFileItem();
}

// Uses the view unchecked: both callers pass positions from the getters above, which give none
// without a view.
quint64 CDragDropBuildList::SizeOf(const std::vector<int>& positions) const
{
    quint64 total = 0;
    for (int position : positions)
        total += m_view->GetItemAt(position).Size;
    return total;
}
