#pragma once

struct PDF;
struct PDFBuildSettings;

// Stamps the page header, footer and watermark onto the open page after an
// image or page has been placed in a cell. The job supplies it when its
// settings ask for stamps.
class IPageStamper
{
public:
    virtual ~IPageStamper() = default;
    // `cellIndex`: the cell just filled; `sourceIndex`: the source's position
    // in the job; `pageNumber`: the pages begun so far in the document.
    virtual void StampPage(PDF* pdf, PDFBuildSettings& settings, int cellIndex, int sourceIndex, int pageNumber) = 0;
};
