#pragma once

// Numbers for option lists and PDF content, always with "." as decimal
// point, whatever the locale.

#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <string_view>

// Shortest text of `value` with at most `decimals` decimals ("1", "0.5",
// "-12.25"); NaN and infinities give "0".
std::string pdfNumber(double value, int decimals = 5);

// Parses the whole of `text` as a decimal number ("12", "-0.5", ".5", "1e3").
// Returns false (and leaves `value`) when it is not one.
bool parsePdfNumber(std::string_view text, double& value);

// The array [llx lly urx ury] of reals with at most six decimals, as qpdf's
// newFromRectangle writes it, without its costly number formatting (a
// page's boxes are made for every page).
QPDFObjectHandle pdfRectangleObject(double llx, double lly, double urx, double ury);
