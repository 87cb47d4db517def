#pragma once

#include "tools/CPDFFileMergerOptionsDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolSourceList.h"

// The merger's page, "PDF Merger": joins the chosen sources into one file,
// in list order.
class CPDFToolsPDFFileMergerPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFFileMergerPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Merge, PartsOf<CDragDropFileListViewForPDFMerger, CPDFFileMergerOptionsDialog>(),
                       parent)
    {
    }
};
