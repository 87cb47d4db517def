#pragma once

#include "SourceFileType.h"

#include <QString>

class CCreatingDestinationPDFFileDlg;
struct PDF;
struct PDFBuildSettings;

// One source of a build as the driver hands it on.
struct BuildSource {
    int Index = 0;          // position in the job's sources, from 0
    QString Path;
    QString Name;
    SourceFileType Type = SourceTypeOther;
};

// What the build driver asks of the page composition: a destination
// document per "One to One" source or one for "All to One", the pages of
// each source, and the end of each document. Every call may throw
// PdfLibError; the driver reports it once and ends the loop.
class IBuildComposer
{
public:
    virtual ~IBuildComposer() = default;

    enum class OpenResult { Opened, NoLibraryObject, Failed };
    // Makes the library object of `destination` and begins its document.
    // Failed: the composer has told the user why; `kit` is null then.
    virtual OpenResult OpenDocument(PDF*& kit, const QString& destination, PDFBuildSettings& settings,
                                    CCreatingDestinationPDFFileDlg& job) = 0;
    // Places the source; true when at least one image or page was placed.
    // Checks the job's state before each page and asks about pages that
    // cannot be loaded through the job.
    virtual bool PlaceSource(PDF* kit, const BuildSource& source, PDFBuildSettings& settings,
                             CCreatingDestinationPDFFileDlg& job) = 0;
    // Writes the document when a page was placed (a document without pages
    // leaves no file) and deletes the object: `kit` is null afterwards, also
    // when it throws.
    virtual void FinishDocument(PDF*& kit, PDFBuildSettings& settings, CCreatingDestinationPDFFileDlg& job) = 0;
};
