#pragma once

#include "engine/sources/SourceFileType.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class CDestinationDocument;
class IJobMessages;
class IPageLoopHost;
class IPageStamper;
struct PDFBuildSettings;

// Places one image, one TIFF page or one page of a source PDF into its cell
// of the current output page of a destination document: begins a page when
// none is open, fits with the job's option list and the source's
// orientation, has the page stamped, and ends the page when it is full.
//
// Each placing call returns true when the image or page was placed, false
// when the PDF layer could not load or open it (no page is begun then).
// Errors of the PDF layer other than a refused load travel on as
// PdfLibError. Any other fault while placing is caught: the page is
// abandoned (AbortPage), the document's SourceFailed is set and the call
// returns false; the job must then stop and finish the document, which gives
// it up. A page stopped by the job's cancel (CDestinationDocument::EndPage)
// is given up quietly: the call returns false and nothing is marked failed.
class CPagePlacer
{
public:
    CPagePlacer(CDestinationDocument& document, PDFBuildSettings& settings, IPageStamper* stamper = nullptr);

    // `rotationText` is the source's own rotation ("0", "90", "180", "270"),
    // used when the settings rotate per file; `sourceIndex` goes to the stamper.
    bool BuildImageFilePage(const QString& sourcePath, SourceFileType sourceType, const QString& rotationText,
                            int sourceIndex);
    // `pageNumber` is 1-based.
    bool PlaceTiffPage(const QString& sourcePath, int pageNumber, const QString& rotationText, int sourceIndex);
    // A page of a source document the caller opened in the same object.
    bool PlacePdfPageForBuild(int pdiDocument, int pageNumber, const QString& rotationText, int sourceIndex);

    // Places the pages of `pageList` of a source document opened in the same
    // object, asking about pages that fail unless the host skips them
    // quietly. A PDF layer error is reported through `messages` and ends the
    // loop. True when at least one page was placed.
    bool BuildPdfFilePages(int pdiDocument, const std::vector<int>& pageList, const QString& rotationText,
                           int sourceIndex, IPageLoopHost& host, IJobMessages& messages);

    // The PDF layer's error number for the last image, TIFF page or PDF
    // page that failed to load; 0 when the last one loaded.
    int LastLoadError() const { return m_lastLoadError; }
    // The last image or TIFF page that failed was refused as larger than
    // the PDF layer's pixel budget (PdfLimits::ImagePixels).
    bool LastImageTooLarge() const;

    // The number of converted sources, for the random page transition.
    void SetConvertedCount(int convertedCount) { m_convertedCount = convertedCount; }

    void BeginPageIfNeeded();
    void EndPageIfFull();
    // After a fault: marks the source failed and ends the page as a filled cell would.
    bool AbortPage();

private:
    // Loads an image file (`pageOption` "page=N" or empty) with its
    // fallbacks and places it.
    bool PlaceImage(const QString& sourcePath, const char* type, const std::string& pageOption,
                    const QString& rotationText, int sourceIndex);
    // Runs the load and the placing under the fault guard.
    bool Guarded(const std::function<bool()>& place);
    // Fits an opened image or page handle and releases it; then stamps and moves on.
    void PlaceLoaded(int handle, bool isPdiPage, const QString& rotationText, int sourceIndex);
    int LoadImage(const char* type, const std::string& file, const std::string& options);

    CDestinationDocument& m_document;
    PDFBuildSettings& m_settings;
    IPageStamper* m_stamper;
    int m_convertedCount = 0;
    int m_lastLoadError = 0;
};
