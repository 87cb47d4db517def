#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <vector>

// What "Search PDF (Find in Current Folder)" needs of the folder listing
// the file list shows. GUI thread.
class IDocInfoSearchListing
{
public:
    virtual ~IDocInfoSearchListing() = default;

    // The rows of the listing's PDF files (no folders; the extension ".pdf"
    // in any case), in listing order.
    virtual std::vector<int> GetPDFItemIndexes() const = 0;
    virtual const DragDropFileItem& GetFolderItem(int row) const = 0;
    // The listing still reads PDF information in the background.
    virtual bool IsReadingPdfInfo() const = 0;
};
