#pragma once

#include "tools/CPageChoicesOptionsDialog.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolSourceList.h"

// The page remover's page, "PDF Page Remover": writes every source again
// without the chosen pages.
class CPDFToolsPDFPageRemoverPropertyPage : public CPDFToolPage
{
public:
    explicit CPDFToolsPDFPageRemoverPropertyPage(QWidget* parent = nullptr)
        : CPDFToolPage(PDFToolKind::Remove,
                       PartsOf<CDragDropFileListViewForPDFPageRemover, CPDFPageRemoverOptionsDialog>(), parent)
    {
    }
};
