#pragma once

#include "tools/CPDFToolOptionsDialog.h"

// The merger's options, "PDF Merger Options": the owner-password group only.
class CPDFFileMergerOptionsDialog : public CPDFToolOptionsDialog
{
public:
    explicit CPDFFileMergerOptionsDialog(QWidget* page)
        : CPDFToolOptionsDialog(PDFToolKind::Merge, page)
    {
    }
};
