/*
 * Builds affine matrices, chains them and applies them to points and rectangles. PdfRect::mapped
 * relies on map for its corners, and operands writes the six values through pdfNumber, which
 * rounds them to five decimals.
 */
#include "pdflib/PdfMatrix_p.h"

#include "pdflib/PdfNumbers_p.h"

#include <algorithm>
#include <cmath>

PdfMatrix PdfMatrix::translation(double tx, double ty)
{
    return {1, 0, 0, 1, tx, ty};
}

PdfMatrix PdfMatrix::scaling(double sx, double sy)
{
    return {sx, 0, 0, sy, 0, 0};
}

PdfMatrix PdfMatrix::rotation(double degrees)
{
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0)
        turns += 360.0;
    // Quarter turns exactly, so that placed pages and images stay on whole points.
    if (turns == 0)
        return {};
    if (turns == 90)
        return {0, 1, -1, 0, 0, 0};
    if (turns == 180)
        return {-1, 0, 0, -1, 0, 0};
    if (turns == 270)
        return {0, -1, 1, 0, 0, 0};
    const double radians = turns * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
}

PdfMatrix PdfMatrix::then(const PdfMatrix& n) const
{
    // Order matters: translation(10, 0).then(scaling(2, 2)) gives e = 20, the reverse order gives
    // 10.
    return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

void PdfMatrix::map(double& x, double& y) const
{
    // Both results are computed before x is overwritten, since mappedY needs the old x.
    const double mappedX = a * x + c * y + e;
    const double mappedY = b * x + d * y + f;
    x = mappedX;
    y = mappedY;
}

bool PdfMatrix::isIdentity() const
{
    return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0;
}

std::string PdfMatrix::operands() const
{
    return pdfNumber(a) + ' ' + pdfNumber(b) + ' ' + pdfNumber(c) + ' ' + pdfNumber(d) + ' ' + pdfNumber(e) + ' '
           + pdfNumber(f);
}

PdfRect PdfRect::mapped(const PdfMatrix& m) const
{
    // Two opposite corners would not do once the matrix turns or skews. A 10 by 20 rectangle at
    // the origin, rotated by 90 degrees, spans (-20, 0) to (0, 10).
    double xs[4] = {llx, urx, urx, llx};
    double ys[4] = {lly, lly, ury, ury};
    for (int i = 0; i < 4; ++i)
        m.map(xs[i], ys[i]);
    return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
}
