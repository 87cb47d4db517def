#pragma once

#include "engine/sources/SourceFileType.h"

#include <QString>

class IBuildHost;
struct PDFBuildSettings;

// One source of a build as the driver hands it on.
struct BuildSource {
    int Index = 0; // position in the job's sources, from 0
    QString Path;
    QString Name;
    QString RotationText = QStringLiteral("0");
    SourceFileType Type = SourceTypeOther;
};

// What the build driver asks of the page composition: a destination
// document per "One to One" source or one for "All to One", the pages of
// each source, and the end of each document. PlaceSource and
// FinishDocument may throw PdfLibError; the driver reports it once and
// ends the loop.
class IBuildComposer
{
public:
    virtual ~IBuildComposer() = default;

    enum class OpenResult { Opened, Failed, LibraryError };
    // Makes the document of `destination` and begins it. Failed and
    // LibraryError: the user has been told why; no document is open.
    virtual OpenResult OpenDocument(const QString& destination, PDFBuildSettings& settings, IBuildHost& job) = 0;
    virtual bool HasDocument() const = 0;
    // Whether the driver opens its destination before `source` is placed:
    // not for sources that make documents of their own.
    // It may read the source first (a TIFF's pages), within the job's Cancel.
    virtual bool NeedsDestination(const BuildSource&, const PDFBuildSettings&, IBuildHost&) { return true; }
    // Places the source into the open document; true when at least one
    // image or page was placed. Checks the job's state before each page
    // and asks about pages that cannot be loaded through the job.
    virtual bool PlaceSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job) = 0;
    // The last source placed was a TIFF of one page: its page question has
    // been its only question.
    virtual bool SourceWasSinglePageTiff() const { return false; }
    // The last source that could not be placed was refused as larger than
    // the PDF layer's pixel budget.
    virtual bool SourceWasTooLarge() const { return false; }
    // The PDF layer's error number (PdfLibErrorNumber) of the last source
    // that placed nothing: why it failed to load; 0 when it is not known.
    virtual int LastSourceError() const { return 0; }
    // Why the last source that placed nothing was not built, in the user's
    // words, where it was not for what it holds (its disk does not answer);
    // empty otherwise. Such a source is named in the build's ending, not
    // asked about.
    virtual QString LastSourceReason() const { return {}; }
    // Ends the open document: written when something was placed, else no
    // file and an old one untouched. No document is open afterwards, also
    // when it throws.
    virtual void FinishDocument(int convertedCount, int sourceResult, int buildMode) = 0;
    // Destination files written so far (a file per TIFF page included).
    virtual int DocumentsWritten() const = 0;
};
