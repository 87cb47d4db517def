#pragma once

#include "CPDFToolPage.h"

// The splitter's page, "PDF Splitter": cuts every chosen source into
// numbered parts.
class CPDFToolsPDFFileSplitterPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFFileSplitterPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Split, parent)
    {
    }
};
