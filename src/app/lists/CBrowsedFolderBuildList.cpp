/*
 * Passes each request on to the file browser and keeps no copy of the list, so an answer holds for
 * the moment of the call. Without a browser the queries give empty results, the filter falls back
 * to all types and Refresh does nothing.
 */
#include "app/lists/CBrowsedFolderBuildList.h"

#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "engine/sources/SourceFileType.h"

QString CBrowsedFolderBuildList::GetFileFilter() const
{
    return m_browser ? m_browser->GetFileFilter() : QString::fromLatin1(ExtensionLists::kAllTypes);
}

std::vector<int> CBrowsedFolderBuildList::GetAllItemIndexes() const
{
    return m_browser ? m_browser->GetAllItemIndexes() : std::vector<int>();
}

std::vector<int> CBrowsedFolderBuildList::GetSelectedItemIndexes() const
{
    return m_browser ? m_browser->GetSelectedItemIndexes() : std::vector<int>();
}

// Without a browser, every position gives a default-constructed item.
DragDropFileItem CBrowsedFolderBuildList::GetBuildItem(int position) const
{
    return m_browser ? m_browser->GetBuildItem(position) : DragDropFileItem();
}

QString CBrowsedFolderBuildList::GetCurrentFolder() const
{
    return m_browser ? m_browser->GetCurrentFolder() : QString();
}

void CBrowsedFolderBuildList::Refresh()
{
    if (m_browser)
        m_browser->RefreshAll();
}

quint64 CBrowsedFolderBuildList::GetTotalFileSize() const
{
    // The total comes from the listing model, the selected size from the browser itself.
    return m_browser ? m_browser->Listing()->TotalFileSize() : 0;
}

quint64 CBrowsedFolderBuildList::GetSelectedFileSize() const
{
    return m_browser ? m_browser->SelectedFileSize() : 0;
}
