/*
 * Makes the source list that fits a tool. Remove leaves the switch by its break, so the remover's
 * list also answers a value outside the named cases.
 */
#include "IToolSourceList.h"

#include "CPDFToolSourceList.h"

std::unique_ptr<IToolSourceList> IToolSourceList::Make(PDFToolKind tool, QWidget* parent)
{
    switch (tool) {
    case PDFToolKind::Merge: return std::make_unique<CDragDropFileListViewForPDFMerger>(parent);
    case PDFToolKind::Split: return std::make_unique<CDragDropFileListViewForPDFSplitter>(parent);
    case PDFToolKind::Extract: return std::make_unique<CDragDropFileListViewForPDFPageExtractor>(parent);
    case PDFToolKind::Remove: break;
    }
    return std::make_unique<CDragDropFileListViewForPDFPageRemover>(parent);
}
