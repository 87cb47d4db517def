#pragma once

// Writing the output document: QPDFWriter into a temporary file in the
// destination's folder, renamed over the destination when complete.

#include <functional>
#include <string>

class QPDF;
struct PdfParameters;

// Checks before a document begins that `destination` can be written later:
// its folder exists and is writable and takes its name and a temporary file
// (made and removed at once), an existing file there is a writable regular
// file, and a link to it may be followed (see PdfLib.h). Throws 1012
// otherwise.
void pdfCheckDestination(const std::string& destination);

// Writes `pdf` to `destination` with the encryption, version, linearisation
// and determinism the parameters ask for. `beforeCommit` runs when the file
// is written and may throw to keep it from replacing the destination.
// Throws 1012 when the temporary file cannot be created, 1014 when writing
// or renaming fails; the destination then keeps its old content and no
// temporary file remains.
void pdfWriteDocument(QPDF& pdf, const std::string& destination, const PdfParameters& parameters, bool linearize,
                      const std::string& minimumVersion, const std::function<void()>& beforeCommit);
