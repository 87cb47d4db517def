/*
 * Sets up the file list view for one PDF tool, passes its build requests to the page's handler and
 * returns copies of its rows as job sources.
 */
#include "tools/CPDFToolSourceList.h"

#include "engine/tools/PDFToolDescriptor.h"
#include "filelists/CFileListModel.h"

CPDFToolSourceList::CPDFToolSourceList(PDFToolKind tool, QWidget* parent)
    : CFileListView(CFileListConfig::PdfToolList(PDFToolDescriptor::For(tool).ListName, SortStateOf(tool)), parent)
{
    connect(this, &CFileListView::buildRequested, this, [this](bool allItems) {
        // With no handler set the request is dropped, since calling an empty std::function throws.
        if (m_start)
            m_start(allItems ? 1 : 0);
    });
}

FileListSortState& CPDFToolSourceList::SortStateOf(PDFToolKind tool)
{
    // The enum value is the index, so each PDFToolKind needs its entry; being static, the states
    // outlive the lists.
    static FileListSortState states[] = {FileListSortState(10), FileListSortState(10), FileListSortState(10),
                                         FileListSortState(10)};
    return states[static_cast<int>(tool)];
}

std::vector<DragDropFileItem> CPDFToolSourceList::GetItems(bool allItems) const
{
    std::vector<DragDropFileItem> items;
    if (allItems) {
        for (int row = 0; row < Model()->rowCount(); ++row)
            items.push_back(Model()->Item(row));
        return items;
    }
    for (int row : SelectedRows())
        items.push_back(Model()->Item(row));
    return items;
}
