#pragma once

// Fitting an object (image, imported page, text line) into its place: the
// options boxsize, position, fitmethod, scale, orientate and adjustpage as
// PDF_fit_image, PDF_fit_pdi_page and PDF_fit_textline take them.

#include "pdflib/PdfMatrix_p.h"

#include <string>

class PdfOptionList;

struct PdfFitOptions {
    double boxWidth = 0; // 0 x 0: no box
    double boxHeight = 0;
    double positionX = 0; // percent
    double positionY = 0;
    std::string fitMethod = "nofit"; // nofit, clip, meet, slice, entire
    double scaleX = 1;
    double scaleY = 1;
    int orientation = 0; // degrees counter-clockwise: 0, 90, 180, 270
    bool adjustPage = false;

    // Reads the placement options from a list that declared them (as
    // pdfFitOptionList does; PDF_fit_textline declares its own).
    static PdfFitOptions from(const PdfOptionList& options);
};

// Parses the option list of PDF_fit_image and PDF_fit_pdi_page: the
// placement options, "dpi" and "adjustpage".
PdfOptionList pdfFitOptionList(const char* optlist);

struct PdfPlacement {
    PdfMatrix matrix; // object space to user space
    bool clip = false;
    PdfRect clipBox; // user space, when clip
    PdfRect placedBox; // user space: where the object ends up
};

// Places the object whose extent in its own space is `objectBox` and whose
// natural size in points is `naturalWidth` x `naturalHeight` with its
// reference point at (x, y).
PdfPlacement pdfFit(const PdfRect& objectBox, double naturalWidth, double naturalHeight, const PdfFitOptions& options,
                    double x, double y);

class PdfDocument;

// Draws `operators` (which paint the object in its own space) on the open
// page with the placement's matrix and clip, and applies "adjustpage": the
// page's upper-right corner moves to the placed object's plus (x, y).
void pdfPlaceObject(PdfDocument& document, const PdfPlacement& placement, const std::string& operators, bool adjustPage,
                    double x, double y);
