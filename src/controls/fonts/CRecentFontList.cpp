/*
 * Holds a list's faces twice, by exact name and in sorted order, without owning the records or the
 * list boxes.
 */
#include "controls/fonts/CRecentFontList.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListManager.h"

CRecentFontList::CRecentFontList(Kind kind, const QString& name)
    : m_kind(kind)
    , m_name(name)
{
}

CRecentFontList::~CRecentFontList() = default;

void CRecentFontList::AddFace(CFontItem* item)
{
    // Ignoring null and names already present keeps the hash and the array on the same faces, as
    // Relink relies on.
    if (!item || m_faceSet.contains(item->GetFaceName()))
        return;
    m_faceSet.insert(item->GetFaceName(), item);
    m_faceArray.append(item);
    CFontListManager::SortFontItems(m_faceArray);
}

void CRecentFontList::AddListBox(CFontListBox* listBox)
{
    if (!m_listBoxes.contains(listBox))
        m_listBoxes.append(listBox);
}

void CRecentFontList::RemoveListBox(CFontListBox* listBox)
{
    m_listBoxes.removeAll(listBox);
}
