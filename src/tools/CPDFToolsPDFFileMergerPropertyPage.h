#pragma once

#include "CPDFToolPage.h"

// The merger's page, "PDF Merger": joins the chosen sources into one file,
// in list order.
class CPDFToolsPDFFileMergerPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFFileMergerPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Merge, parent)
    {
    }
};
