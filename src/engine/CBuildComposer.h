#pragma once

#include "IBuildComposer.h"

#include <memory>

class CDestinationDocument;
class CPagePlacer;

// The build's page composition over the destination document and the page
// placer: images and TIFF pages by their type, every page of a PDF source.
// Used on the job's worker thread only.
class CBuildComposer : public IBuildComposer
{
public:
    CBuildComposer();
    ~CBuildComposer() override;

    OpenResult OpenDocument(const QString& destination, PDFBuildSettings& settings,
                            CCreatingDestinationPDFFileDlg& job) override;
    bool HasDocument() const override;
    bool PlaceSource(const BuildSource& source, PDFBuildSettings& settings,
                     CCreatingDestinationPDFFileDlg& job) override;
    void FinishDocument(int convertedCount, int sourceResult, int buildMode) override;

private:
    bool PlacePdfPages(const BuildSource& source, PDFBuildSettings& settings, CCreatingDestinationPDFFileDlg& job);

    std::unique_ptr<CDestinationDocument> m_document;
    std::unique_ptr<CPagePlacer> m_placer;
};
