/*
 * Answers a build's questions from the list reader it refers to and keeps no entries of its own,
 * so the list has to be read before the build asks.
 */
#include "app/listmode/CListFileBuildList.h"

#include "app/listmode/CShellInvokeBuildingDialog.h"
#include "engine/sources/SourceFileType.h"

CListFileBuildList::CListFileBuildList(const CShellInvokeBuildingDialog& list)
    : m_list(list)
{
}

QString CListFileBuildList::GetFileFilter() const
{
    // List-file builds take every type.
    return QString::fromLatin1(ExtensionLists::kAllTypes);
}

std::vector<int> CListFileBuildList::GetAllItemIndexes() const
{
    return m_list.GetItemIndexes();
}

QString CListFileBuildList::GetListReadingReport() const
{
    return m_list.GetReadingReport();
}

DragDropFileItem CListFileBuildList::GetBuildItem(int position) const
{
    // `position` is one of the values from GetAllItemIndexes, 0 to n-1.
    return m_list.GetItem(position);
}

QString CListFileBuildList::GetCurrentFolder() const
{
    return m_list.GetCurrentFolder();
}
