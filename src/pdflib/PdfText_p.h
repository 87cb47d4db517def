#pragma once

// Text of a document: its fonts, the current font and size (saved and
// restored with the graphics state, reset on each page), colours and
// fitted text lines. Behind PDF_load_font, PDF_setfont, PDF_setcolor and
// PDF_fit_textline; the fonts are completed when the document is written.

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfFontSet_p.h"

#include <vector>

class PdfText : public PdfDocumentPart
{
public:
    explicit PdfText(PdfDocument& document);

    // Throws PdfLibError (PdfErrFont) when the font cannot be loaded; the
    // caller decides whether that becomes -1 ("fontwarning").
    int loadFont(const char* name, const char* encoding, const char* optlist);
    void setFont(int font, double size);
    void setColor(const char* fstype, const char* colorspace, double c1, double c2, double c3, double c4);
    void fitTextLine(const char* text, double x, double y, const char* optlist);

    void pageBegun() override;
    void stateSaved() override;
    void stateRestored() override;
    void documentClosing() override;

private:
    struct State {
        int font = -1;
        double size = 0;
    };

    PdfDocument& m_document;
    PdfFontSet m_fonts;
    State m_state;
    std::vector<State> m_saved;
};
