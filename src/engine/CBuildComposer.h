#pragma once

#include "IBuildComposer.h"

// The build's page composition: one library object per destination
// document; each image on a page of its own (the page's size, or the image's
// with "Auto Size"), each page of a PDF source imported as it is.
// Used on the job's worker thread only.
class CBuildComposer : public IBuildComposer
{
public:
    OpenResult OpenDocument(PDF*& kit, const QString& destination, PDFBuildSettings& settings,
                            CCreatingDestinationPDFFileDlg& job) override;
    bool PlaceSource(PDF* kit, const BuildSource& source, PDFBuildSettings& settings,
                     CCreatingDestinationPDFFileDlg& job) override;
    void FinishDocument(PDF*& kit, PDFBuildSettings& settings, CCreatingDestinationPDFFileDlg& job) override;

    // Pages placed in the current document.
    int PagesPlaced() const { return m_pagesPlaced; }

private:
    bool PlaceImage(PDF* kit, const BuildSource& source, PDFBuildSettings& settings);
    bool PlacePdfPages(PDF* kit, const BuildSource& source, PDFBuildSettings& settings,
                       CCreatingDestinationPDFFileDlg& job);
    void BeginPage(PDF* kit, const PDFBuildSettings& settings);

    int m_pagesPlaced = 0;
};
