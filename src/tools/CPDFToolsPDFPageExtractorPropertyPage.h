#pragma once

#include "tools/CPageChoicesOptionsDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolSourceList.h"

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
