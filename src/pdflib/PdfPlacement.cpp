/*
 * Turns placement options into a matrix, a clip and the operators that draw an object on the page.
 * The declared option list is read into plain fit options, from which pdfFit composes one matrix:
 * natural size, user scale, turn, fit to the box, then the shift to the reference point. The order
 * matters, since the fit is measured on the already turned extent. pdfPlaceObject then writes the
 * result to the page and may resize that page around the object.
 */
#include "pdflib/PdfPlacement_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"

#include <algorithm>

PdfOptionList pdfFitOptionList(const char* optlist)
{
    using Kind = PdfOptionList::Kind;
    return PdfOptionList(optlist, {{"boxsize", Kind::Value},
                                   {"position", Kind::Value},
                                   {"fitmethod", Kind::Value},
                                   {"scale", Kind::Value},
                                   {"dpi", Kind::Value},
                                   {"orientate", Kind::Value},
                                   {"adjustpage", Kind::Flag}});
}

PdfFitOptions PdfFitOptions::from(const PdfOptionList& options)
{
    PdfFitOptions fit;
    if (const auto box = options.numbers("boxsize", 2, 2, 0, 1e6); box.size() == 2) {
        fit.boxWidth = box[0];
        fit.boxHeight = box[1];
    }
    // A single number serves both axes, as back() is then also the first element: "position 50"
    // centres across and up.
    if (const auto position = options.numbers("position", 1, 2, 0, 100); !position.empty()) {
        fit.positionX = position[0];
        fit.positionY = position.back();
    }
    fit.fitMethod = options.keyword("fitmethod", {"nofit", "clip", "meet", "slice", "entire", "auto"}, "nofit");
    if (fit.fitMethod == "auto")
        fit.fitMethod = "meet";
    if (const auto scale = options.numbers("scale", 1, 2, 1e-6, 1e6); !scale.empty()) {
        fit.scaleX = scale[0];
        fit.scaleY = scale.back();
    }
    const std::string orientate = options.keyword("orientate", {"north", "west", "south", "east"}, "north");
    // The word says where the object's top points after a counter-clockwise turn, so west is 90
    // and east is 270.
    fit.orientation = orientate == "west" ? 90 : orientate == "south" ? 180 : orientate == "east" ? 270 : 0;
    fit.adjustPage = options.flag("adjustpage", false);
    return fit;
}

PdfPlacement pdfFit(const PdfRect& objectBox, double naturalWidth, double naturalHeight, const PdfFitOptions& options,
                    double x, double y)
{
    // Object space to its natural size with the lower-left corner at 0 0.
    const double boxWidth = objectBox.width() > 0 ? objectBox.width() : 1;
    const double boxHeight = objectBox.height() > 0 ? objectBox.height() : 1;
    PdfMatrix m = PdfMatrix::translation(-objectBox.llx, -objectBox.lly)
                      .then(PdfMatrix::scaling(naturalWidth / boxWidth, naturalHeight / boxHeight));
    const bool hasBox = options.boxWidth > 0 && options.boxHeight > 0;
    // Without a box there is nothing to fit to, so "meet" and the like fall back to "nofit" and
    // the scale option applies again.
    const std::string& method = hasBox ? options.fitMethod : std::string("nofit");
    if (method == "nofit" || method == "clip")
        m = m.then(PdfMatrix::scaling(options.scaleX, options.scaleY));

    // Turn, then bring the lower-left corner back to 0 0.
    m = m.then(PdfMatrix::rotation(options.orientation));
    // A quarter turn about 0 0 leaves the object partly at negative coordinates: 200 x 100 turned
    // by 90 spans -100 to 0 across and 0 to 200 up, so it is moved right by 100.
    PdfRect extent = objectBox.mapped(m);
    m = m.then(PdfMatrix::translation(-extent.llx, -extent.lly));
    double width = extent.width();
    double height = extent.height();

    // A 100 x 100 object in a 200 x 100 box has factors 2 and 1: "meet" takes 1, "slice" takes 2
    // and overflows the box, "entire" keeps both and distorts.
    if (width > 0 && height > 0 && (method == "meet" || method == "slice" || method == "entire")) {
        double sx = options.boxWidth / width;
        double sy = options.boxHeight / height;
        if (method == "meet")
            sx = sy = std::min(sx, sy);
        else if (method == "slice")
            sx = sy = std::max(sx, sy);
        m = m.then(PdfMatrix::scaling(sx, sy));
        width *= sx;
        height *= sy;
    }

    // With no box the width is 0, so position 50 puts the middle of a 100 wide object on x (left =
    // x - 50).
    const double left = x + (options.boxWidth - width) * options.positionX / 100.0;
    const double bottom = y + (options.boxHeight - height) * options.positionY / 100.0;
    PdfPlacement placement;
    placement.matrix = m.then(PdfMatrix::translation(left, bottom));
    placement.placedBox = {left, bottom, left + width, bottom + height};
    placement.clip = hasBox && (method == "clip" || method == "slice");
    placement.clipBox = {x, y, x + options.boxWidth, y + options.boxHeight};
    return placement;
}

void pdfPlaceObject(PdfDocument& document, const PdfPlacement& placement, const std::string& operators, bool adjustPage,
                    double x, double y)
{
    std::string content = "q\n";
    // The clip box is in user space, so it must be written before the cm operator changes the
    // coordinates.
    if (placement.clip) {
        const PdfRect& c = placement.clipBox;
        content += pdfNumber(c.llx) + ' ' + pdfNumber(c.lly) + ' ' + pdfNumber(c.width()) + ' ' + pdfNumber(c.height())
                   + " re W n\n";
    }
    content += placement.matrix.operands() + " cm\n" + operators + "\nQ";
    document.appendContent(content);
    if (adjustPage) {
        PdfRect onPage = placement.placedBox.mapped(document.ctm());
        double originX = x, originY = y;
        document.ctm().map(originX, originY);
        // Adding the origin repeats the lower-left margin at the upper right: 100 x 100 placed at
        // 50 50 under an identity matrix gives a 200 x 200 page.
        const double width = std::max(onPage.urx + originX, 1.0);
        const double height = std::max(onPage.ury + originY, 1.0);
        document.setPageSize(width, height);
    }
}
