#pragma once

#include "engine/compose/IPageStamper.h"
#include "engine/settings/PDFBuildSettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct PDF;

// Stamps the page header, the page footer and the watermark, in that order,
// on the open page after each placement: each one's boxes (rebuilt from the
// page's own size with "Auto Size"), its font or image (loaded once per
// document, on first use), then the text or image and its web link. A
// header or footer text gets its tokens expanded with the page number, the
// source's file name and the clock's date and time.
//
// Coordinates are points from the page's lower-left corner; a header or
// footer in "Section mode" refers to the current cell. Errors of the PDF
// layer travel on as PdfLibError. Used on the job's worker thread only.
class CPageStamper : public IPageStamper
{
public:
    using Clock = std::function<QDateTime()>;
    // Without a clock the local time is read for every page.
    explicit CPageStamper(Clock clock = Clock());

    // The file name (with extension, without folder) of the source being placed.
    void SetSourceName(const QString& fileName) { m_sourceName = fileName; }

    void StampPage(PDF* pdf, PDFBuildSettings& settings, int cellIndex, int sourceIndex, int pageNumber) override;

    // With "Auto Size": the stamp page is the open page, and the boxes of
    // the option lists are made from its size. Nothing with a fixed size.
    static void ComputeHeaderBoxes(PDF* pdf, PDFBuildSettings& s);
    static void ComputeFooterBoxes(PDF* pdf, PDFBuildSettings& s);
    static void ComputeWatermarkBoxes(PDF* pdf, PDFBuildSettings& s);

    // Loads the stamp's font (falling back to the default stamp font) or
    // image when it has something to show and the document has not loaded
    // it yet. A refused load leaves -1, which stays for the rest of the job.
    static void LoadHeaderResources(PDF* pdf, PDFBuildSettings& s);
    static void LoadFooterResources(PDF* pdf, PDFBuildSettings& s);
    static void LoadWatermarkResources(PDF* pdf, PDFBuildSettings& s);

    void DrawHeader(PDF* pdf, PDFBuildSettings& s, int cellIndex, int pageNumber);
    void DrawFooter(PDF* pdf, PDFBuildSettings& s, int cellIndex, int pageNumber);
    static void DrawWatermark(PDF* pdf, PDFBuildSettings& s);

    // Where a header or footer stands: the reference point of its text line
    // or image and its link rectangle.
    struct Placement {
        double X = 0;
        double Y = 0;
        double Llx = 0;
        double Lly = 0;
        double Urx = 0;
        double Ury = 0;
    };
    static Placement GetStampPlacement(const PDFBuildSettings& s, bool isHeader, bool isImage, int cellIndex);

    // "MM/DD/YYYY" and "HH:MM:SS".
    static QString FormatBuildDate(const QDateTime& when);
    static QString FormatBuildTime(const QDateTime& when);

private:
    void DrawPageStamp(PDF* pdf, PDFBuildSettings& s, bool isHeader, int cellIndex, int pageNumber);
    static void ComputePageStampBoxes(PDF* pdf, PDFBuildSettings& s, PDFBuildSettings::PageStampRecord& stamp);
    // The stamp's image, or its font when it shows text, unless loaded.
    static void LoadStampResources(PDF* pdf, PDFBuildSettings& s, PDFBuildSettings::PageStampRecord& stamp,
                                   bool isImage);

    Clock m_clock;
    QString m_sourceName;
};
