#pragma once

#include "tools/IDocInfoSearchListing.h"

class CFolderListingModel;
class CShellItemModel;

// The file list's folder listing as "Search PDF" sees it: its PDF rows in
// listing order, their records, and whether the listing still reads PDF
// information (or the folder itself) in the background.
class CFolderListingSearchSource : public IDocInfoSearchListing
{
public:
    CFolderListingSearchSource(const CFolderListingModel& listing, const CShellItemModel& model);

    std::vector<int> GetPDFItemIndexes() const override;
    const DragDropFileItem& GetFolderItem(int row) const override;
    bool IsReadingPdfInfo() const override;

private:
    const CFolderListingModel& m_listing;
    const CShellItemModel& m_model;
};
