#pragma once

// An affine transformation as PDF writes it: [a b c d e f], applied to row
// vectors, so a point (x, y) goes to (a x + c y + e, b x + d y + f).

#include <string>

struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static PdfMatrix translation(double tx, double ty);
    static PdfMatrix scaling(double sx, double sy);
    // Counter-clockwise by `degrees`; multiples of 90 are exact.
    static PdfMatrix rotation(double degrees);

    // This transformation followed by `next`.
    PdfMatrix then(const PdfMatrix& next) const;
    void map(double& x, double& y) const;
    bool isIdentity() const;
    // "a b c d e f" for the "cm" operator.
    std::string operands() const;
};

// A rectangle in some coordinates; empty when it has no area.
struct PdfRect {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    double width() const { return urx - llx; }
    double height() const { return ury - lly; }
    // The bounding box of this rectangle after `m`.
    PdfRect mapped(const PdfMatrix& m) const;
};
