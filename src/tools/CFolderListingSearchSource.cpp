/*
 * Forwards the search's questions to a listing and a model held by reference, so both must outlive
 * it.
 */
#include "tools/CFolderListingSearchSource.h"

#include "browser/CFolderListingModel.h"
#include "browser/CShellItemModel.h"

CFolderListingSearchSource::CFolderListingSearchSource(const CFolderListingModel& listing, const CShellItemModel& model)
    : m_listing(listing)
    , m_model(model)
{
}

std::vector<int> CFolderListingSearchSource::GetPDFItemIndexes() const
{
    return m_listing.PdfItemIndexes();
}

const DragDropFileItem& CFolderListingSearchSource::GetFolderItem(int row) const
{
    return m_listing.Item(row);
}

bool CFolderListingSearchSource::IsReadingPdfInfo() const
{
    // A computer listing never counts as reading, so a search over it does not wait.
    return !m_listing.IsComputer() && (!m_listing.IsLoaded() || m_model.PdfInfoPending() > 0);
}
