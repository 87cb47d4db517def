#pragma once

#include "CPageChoicesOptionsDialog.h"
#include "CPDFToolPage.h"
#include "CPDFToolSourceList.h"

// The page extractor's page, "PDF Page Extractor": copies the chosen pages
// of every source into new files.
class CPDFToolsPDFPageExtractorPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFPageExtractorPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Extract,
                       PartsOf<CDragDropFileListViewForPDFPageExtractor, CPDFPageExtractorOptionsDialog>(), parent)
    {
    }
};
