#pragma once

#include <QString>

struct PDFBuildSettings;

// The option lists with which the PDF layer fits the header, footer and
// watermark, composed once when a job starts: box size + position + (for
// texts) effect + fit method + (for texts) rendering, each part with a
// blank at both ends. With the page size "Auto Size" the box-size part is a
// single blank and the page stamper puts each page's box in front of the
// base copy of the list. Numbers are written without the locale.
class CStampOptions
{
public:
    enum class Stamp { Header, Footer };

    // Everything the stamps need from the loaded settings: the watermark's
    // position code, the three stamps' option lists (and their base
    // copies), the header and footer templates and the watermark origin.
    static void PrepareStamps(PDFBuildSettings& s);

    static void ComposeHeaderOptionLists(PDFBuildSettings& s);
    static void ComposeFooterOptionLists(PDFBuildSettings& s);
    static void ComposeWatermarkOptionLists(PDFBuildSettings& s);

    static QString ComposeTextFitOptions(PDFBuildSettings& s);
    static QString ComposeImageStampFitOptions(PDFBuildSettings& s);
    static QString ComposeFooterTextFitOptions(PDFBuildSettings& s);
    static QString ComposeFooterImageFitOptions(PDFBuildSettings& s);
    static QString ComposeWatermarkTextFitOptions(PDFBuildSettings& s);
    static QString ComposeWatermarkImageFitOptions(PDFBuildSettings& s);

    // Box-size parts. Each first sets StampPageWidth and StampPageHeight to
    // the configured page size; the watermark's also compute its area.
    static QString ComposeHeaderFooterTextBoxSize(PDFBuildSettings& s, Stamp stamp);
    static QString ComposeHeaderFooterImageBoxSize(PDFBuildSettings& s, Stamp stamp);
    static QString ComposeWatermarkTextBoxSize(PDFBuildSettings& s);
    static QString ComposeWatermarkImageBoxSize(PDFBuildSettings& s);

    // " boxsize {w h} " with one decimal.
    static QString ComposeBoxSize(double width, double height);
    // Horizontal 0 left, 1 centre, else right; vertical 0 bottom, 1 centre, else top.
    static QString ComposeStampTextPosition(int horizontal);
    static QString ComposeStampImagePosition(int horizontal);
    static QString ComposeWatermarkPosition(int horizontal, int vertical);
    // Size choice 0 ("Auto size") meets the box, any other clips.
    static QString ComposeStampTextFitMethod(int sizeChoice);
    static QString GetTextEffectOption(int effect);
    static QString ComposeTextRenderingOption(int renderMode);
    static QString ComposeImageFitMethod(int choice);

    // A header or footer refers to the current cell rather than the page:
    // a fixed page size, several images per page and "Section mode".
    static bool IsSectionMode(const PDFBuildSettings& s, int fitMode);

private:
    static QString ComposePageStampTextFitOptions(PDFBuildSettings& s, Stamp stamp);
    static QString ComposePageStampImageFitOptions(PDFBuildSettings& s, Stamp stamp);
    static QString ComposePageStampBoxSize(PDFBuildSettings& s, Stamp stamp, double widthShare, double heightShare);
};
