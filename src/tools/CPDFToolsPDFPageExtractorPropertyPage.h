#pragma once

#include "CPDFToolPage.h"

// The page extractor's page, "PDF Page Extractor": copies the chosen pages
// of every source into new files.
class CPDFToolsPDFPageExtractorPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFPageExtractorPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Extract, parent)
    {
    }
};
