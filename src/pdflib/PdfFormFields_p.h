#pragma once

// The interactive form of the output document. A source page copied whole
// (merged, split, extracted, kept by a removal, placed as it is) keeps its
// widget annotations, appearances and all, and their fields join the
// output's form, so that filled-in values, check boxes and signatures show
// and stay editable as in the source. A top-level field whose name another
// source's field has taken already gets a number ("Name_2"): fields of the
// same name would share one value in a viewer.
//
// Only what the form needs to the end is kept here: the list of top-level
// fields (references), the names taken and the document-wide settings of
// the first sources (default appearance, fonts; NeedAppearances from any).
// What a source needs while its pages are copied lives in its SourceState.

#include "pdflib/PdfDocument_p.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFObjGen.hh>

#include <set>
#include <string>
#include <vector>

class PdfObjectCopier;
class QPDF;

class PdfFormFields : public PdfDocumentPart
{
public:
    // What the form keeps of one source while its pages are copied.
    struct SourceState {
        std::set<QPDFObjGen> fields; // top-level fields of the source in the output's form
        bool settingsTaken = false;
    };

    explicit PdfFormFields(PdfDocument& document);

    // Puts copies of `widgets` (widget annotations of a page of `source`,
    // copied with `copier`) onto `target`, a page of the output, and their
    // top-level fields into the output's form. Throws what the copier
    // throws.
    void addWidgets(PdfObjectCopier& copier, QPDF& source, const std::vector<QPDFObjectHandle>& widgets,
                    QPDFObjectHandle target, SourceState& state);

    void documentClosing() override;

private:
    void takeSettings(PdfObjectCopier& copier, QPDF& source);
    // Lists the copied top-level field `field`, renamed when its name is taken.
    void addField(QPDFObjectHandle field);

    PdfDocument& m_document;
    QPDFObjectHandle m_fields; // the form's /Fields
    QPDFObjectHandle m_fonts; // the form's /DR /Font
    QPDFObjectHandle m_defaultAppearance; // the form's /DA, or uninitialised
    bool m_needAppearances = false;
    std::set<std::string> m_names; // of the top-level fields listed
};
