#pragma once

#include "tools/CPDFFileSplitterOptionsDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolSourceList.h"

// The splitter's page, "PDF Splitter": cuts every chosen source into
// numbered parts.
class CPDFToolsPDFFileSplitterPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFFileSplitterPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Split,
                       PartsOf<CDragDropFileListViewForPDFSplitter, CPDFFileSplitterOptionsDialog>(), parent)
    {
    }
};
