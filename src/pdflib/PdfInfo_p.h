#pragma once

// Document information (PDF_set_info) and the catalogue entries of the
// viewer options (page layout, page mode, open action, viewer preferences).

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <string>
#include <vector>

class QPDF;
struct PdfParameters;

class PdfInfo
{
public:
    // Sets an entry; throws on a key the library keeps for itself.
    void set(const std::string& key, const std::string& utf8Value);
    // Writes the /Info dictionary (with Producer and dates) into `pdf`.
    void apply(QPDF& pdf, bool deterministic) const;

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// Writes /PageLayout, /PageMode, /OpenAction, /ViewerPreferences and the
// base URI into the catalogue of `pdf`. The open action shows `firstPage`,
// whose media box's top is `firstPageTop`.
void pdfApplyViewerOptions(QPDF& pdf, const PdfParameters& parameters, const std::string& pageLayout,
                           const QPDFObjectHandle& firstPage, double firstPageTop);
