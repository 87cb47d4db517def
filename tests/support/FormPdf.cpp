/*
 * Builds the form as a list of PDF objects that refer to each other by number, and leaves the
 * file's framing to HostileFiles. Objects 1 to 4 are the catalog, page tree, page and font, 5 to
 * 12 the fields and their widgets, 13 the page's own content and 14 to 20 the appearances the
 * widgets point to. The caller's values enter both the fields and the drawings, so what a field
 * holds and what it shows agree.
 */
#include "FormPdf.h"

#include "HostileFiles.h"

#include <string>
#include <vector>

namespace FormPdf {

namespace {

std::string text(const QString& value)
{
    // One byte a character, as the font's WinAnsiEncoding expects: "é" becomes the single byte E9.
    return value.toLatin1().toStdString();
}

// A form XObject of `width` x `height` drawing `content`, with Helvetica as /Helv.
std::string appearance(int width, int height, const std::string& content)
{
    // The box has the size of the widget's /Rect, so the drawing is not scaled: the text field's
    // [20 320 280 370] is 260 by 50. Content that shows text must name its font /Helv, the only
    // one in these resources.
    return HostileFiles::stream("/Type /XObject /Subtype /Form /BBox [0 0 " + std::to_string(width) + " "
                                    + std::to_string(height) + "] /Resources << /Font << /Helv 4 0 R >> >>",
                                QByteArray::fromStdString(content));
}

} // namespace

QByteArray bytes(const Values& values)
{
    const std::string value = text(values.text), choice = text(values.choice);
    // Shared by the seven widgets, each naming object 3 as its page; the radio group, object 7,
    // has no widget of its own and goes without it.
    const std::string widget = "/Type /Annot /Subtype /Widget /P 3 0 R ";
    // The form lists the radio group 7, while the page's /Annots lists its buttons 8 and 9
    // instead. The /NeedAppearances key is left out altogether when not asked for.
    const std::string form = "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 10 0 R 11 0 R 12 0 R] /DA (/Helv 0 Tf 0 g) "
                             "/DR << /Font << /Helv 4 0 R >> >>"
                             + std::string(values.needAppearances ? " /NeedAppearances true" : "") + " >>";
    // An object's number is its place in this list, counted from 1, so one put in or taken out
    // shifts every later reference.
    return HostileFiles::pdf({
        "<< /Type /Catalog /Pages 2 0 R " + form + " >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 13 0 R /Resources << /Font << "
                    "/F1 4 0 R >> >> /Annots [5 0 R 6 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R] >>"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        // 5: the text field, its widget printed
        "<< " + widget + "/FT /Tx /T (name) /V (" + value
            + ") /DA (/Helv 14 Tf 0 g) /Rect [20 320 280 370] /F 4 /AP << /N 14 0 R >> >>",
        // 6: the check box, ticked; its widget not marked for printing
        "<< " + widget
            + "/FT /Btn /T (agree) /V /Yes /AS /Yes /Rect [20 260 60 300] /AP << /N << /Yes 15 0 R /Off 16 "
              "0 R >> >> >>",
        // 7 to 9: the radio group, its second button chosen
        "<< /FT /Btn /Ff 49152 /T (choice) /V /B /Kids [8 0 R 9 0 R] >>",
        "<< " + widget
            + "/Parent 7 0 R /Rect [80 260 120 300] /AS /Off /F 4 /AP << /N << /A 17 0 R /Off 16 0 R >> >> >>",
        "<< " + widget + "/Parent 7 0 R /Rect [140 260 180 300] /AS /B /AP << /N << /B 17 0 R /Off 16 0 R >> >> >>",
        // 10: the push button
        "<< " + widget + "/FT /Btn /Ff 65536 /T (go) /Rect [20 180 140 230] /AP << /N 18 0 R >> >>",
        // 11: the combo box, printed
        "<< " + widget + "/FT /Ch /Ff 131072 /T (pick) /Opt [(One) (Two)] /V (" + choice
            + ") /DA (/Helv 14 Tf 0 g) /Rect [160 180 280 230] /F 4 /AP << /N 19 0 R >> >>",
        // 12: the signature field, unsigned, with a visible appearance
        "<< " + widget + "/FT /Sig /T (sig) /Rect [20 40 280 140] /AP << /N 20 0 R >> >>",
        HostileFiles::stream("", "0 0 0 RG 2 w 10 10 280 380 re S BT /F1 12 Tf 20 380 Td (Form) Tj ET"),
        appearance(260, 50, "0.8 0.9 1 rg 0 0 260 50 re f BT /Helv 24 Tf 0 0 0.6 rg 8 14 Td (" + value + ") Tj ET"),
        appearance(40, 40, "0 0.5 0 rg 5 5 30 30 re f"),
        appearance(40, 40, "0.5 G 1 1 38 38 re S"),
        appearance(40, 40, "0.7 0 0 rg 8 8 24 24 re f"),
        appearance(120, 50, "0.6 0.6 0.6 rg 0 0 120 50 re f BT /Helv 24 Tf 0 g 40 14 Td (Go) Tj ET"),
        appearance(120, 50, "1 1 0.6 rg 0 0 120 50 re f BT /Helv 24 Tf 0 g 10 14 Td (" + choice + ") Tj ET"),
        appearance(260, 100, "0 0 0.8 RG 4 w 10 20 m 60 90 l 110 20 l 160 90 l 210 20 l S"),
    });
}

bool write(const QString& path, const Values& values)
{
    return HostileFiles::write(path, bytes(values));
}

} // namespace FormPdf
