/*
 * Converts between doubles and the text of PDF numbers, and builds rectangle arrays from that
 * text.
 */
#include "pdflib/PdfNumbers_p.h"

#include <charconv>
#include <cmath>

std::string pdfNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Huge values such as 1e100 do not fit the buffer and come out as "0".
    if (result.ec != std::errc())
        return "0";
    std::string text(buffer, result.ptr);
    // Only decimals may be stripped: "100" written without a point keeps its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // With five decimals, -0.000001 rounds to "-0.00000" and arrives here as "-0".
    if (text == "-0")
        text = "0";
    return text;
}

bool parsePdfNumber(std::string_view text, double& value)
{
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    double parsed = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // Trailing text, as in "12pt", fails the pointer test; "inf" and "nan" parse but are not
    // finite.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

QPDFObjectHandle pdfRectangleObject(double llx, double lly, double urx, double ury)
{
    return QPDFObjectHandle::newArray(
        {QPDFObjectHandle::newReal(pdfNumber(llx, 6)), QPDFObjectHandle::newReal(pdfNumber(lly, 6)),
         QPDFObjectHandle::newReal(pdfNumber(urx, 6)), QPDFObjectHandle::newReal(pdfNumber(ury, 6))});
}
