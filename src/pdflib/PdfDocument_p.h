#pragma once

// The library object behind `PDF`: one output document at a time, its open
// page, the graphics state, the parameters, the last error, and the helpers
// of each concern (images, imported PDF files, writing). Private to the
// layer; the public calls in PdfLib.h reach it through pdfApiCall.
//
// Concerns that keep state of their own for a document (text and fonts,
// links) are parts: a class derived from PdfDocumentPart, made on first use
// by part<T>() and told when pages begin and end, when the graphics state is
// saved and restored and when the document is about to be written.

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfFileGate_p.h"
#include "pdflib/PdfLib.h"
#include "pdflib/PdfMatrix_p.h"
#include "pdflib/PdfParameters_p.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class PdfImages;
class PdfImport;
class PdfIncrementalWriter;
class PdfInfo;
class PdfDocument;
struct PdfFilePieces;
class PdfOutputFile;
class CTargetFolder;

// Throws the layer's error. `file` and `page` give the context (UTF-8 path,
// 1-based page; empty and 0 when none).
[[noreturn]] void pdfFail(int number, PdfLibError::Category category, std::string message,
                          std::string file = std::string(), int page = 0);

// Whether error `number` is one of the destination's own (it cannot be
// created, written or put in place) rather than of what was loaded.
inline bool pdfIsDestinationError(int number)
{
    return number == PdfErrCannotCreate || number == PdfErrCannotWrite || number == PdfErrNameTaken;
}

// A qpdf logger that prints nothing: damage that qpdf repairs is kept as
// its warnings (QPDF::getWarnings), never printed.
std::shared_ptr<QPDFLogger> pdfSilentLogger();

// State of a concern that lives as long as the document (fonts, links).
class PdfDocumentPart
{
public:
    virtual ~PdfDocumentPart() = default;
    // A page has begun: PdfDocument::currentPage() is the new page.
    virtual void pageBegun() { }
    // The open page is about to end; content may still be appended.
    virtual void pageEnding() { }
    // PDF_save / PDF_restore: keep a stack of what the "q"/"Q" pair covers.
    virtual void stateSaved() { }
    virtual void stateRestored() { }
    // The document is about to be written (not called for a failed or an
    // in-memory document): embed fonts, finish shared resources.
    virtual void documentClosing() { }
};

class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // --- State ------------------------------------------------------------
    // A document has begun and is not closed yet.
    bool hasDocument() const { return m_output != nullptr; }
    bool hasPage() const { return m_page.isInitialized(); }
    // An error was thrown since the document began: only finishing calls
    // are accepted, and PDF_close writes nothing.
    bool failed() const { return m_failed; }
    void setFailed() { m_failed = true; }
    // Throw PdfErrScope when there is no document (no open page).
    void requireDocument() const;
    void requirePage() const;

    // --- Output document (requires a document) ----------------------------
    QPDF& output();
    // Keeps `object` (indirect, of the output) from being written before
    // the document closes: it is completed then (a font and its subset).
    void holdUntilClose(const QPDFObjectHandle& object);
    // Whether `object` of the output was written with an earlier page and
    // so let go: it may be referred to, but no longer read or changed.
    bool isWritten(const QPDFObjectHandle& object) const;
    // Whether the output is written as it goes.
    bool writesAsItGoes() const { return m_writer != nullptr; }
    // Whether writeAsText works: the output is written as it goes, without
    // encryption.
    bool writesCopiesAsText() const;
    // The indirect `object` of the output is written as `text` (see
    // PdfIncrementalWriter::writeAsText); requires writesCopiesAsText().
    void writeAsText(const QPDFObjectHandle& object, std::shared_ptr<const std::string> text);
    // Where pages are written while the document grows: the data of the
    // output's `stream` (its filter set) is copied from `data` as it stands
    // when the stream is written. Elsewhere the stream's own data is used.
    void copyStreamData(const QPDFObjectHandle& stream, std::shared_ptr<const PdfFilePieces> data);
    // Where pages are written while the document grows: writes the indirect
    // `object` now, ahead of the pages that refer to it. Elsewhere nothing.
    void writeNow(const QPDFObjectHandle& object);
    // The compatibility level of the document (13 .. 16).
    int compatibility() const { return m_parameters.compatibility; }

    // --- The open page (each requires an open page) -----------------------
    QPDFObjectHandle currentPage();
    // The open page as an indirect object of the output, for what refers to
    // it (an annotation's /P, the open action). Where the output is written
    // as it goes, a page stays a direct dictionary until this is asked: a
    // page nothing refers to leaves nothing in the output document once it
    // is written.
    QPDFObjectHandle pageReference();
    // Appends operators to the page's content, followed by a line end.
    void appendContent(std::string_view operators);
    // Adds `object` to the page's resource dictionary `category`
    // ("/XObject", "/Font", "/ExtGState") and returns its name without the
    // slash ("Im3"), made of `prefix` and a number. An object already in the
    // page's resources keeps its name.
    std::string addResource(std::string_view category, const QPDFObjectHandle& object, std::string_view prefix);
    // Adds an annotation dictionary (made indirect here) to the page's /Annots.
    void addAnnotation(QPDFObjectHandle annotation);
    // Size of the open page (after "adjustpage"), else of the last page.
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    // Nothing is on the open page yet: no content, resource, annotation,
    // crop box or transformation.
    bool pageIsBlank() const;
    // Defers a placement that covers the whole blank page as it is (scale 1,
    // no turn, no clip): `draw` draws it as any placement, and is run as
    // soon as anything else is put on the page; when nothing is, `adopt`
    // makes the page that object itself when the page ends (it is given the
    // page dictionary, and sets its contents, resources and boxes).
    void deferPlacement(std::function<void()> draw, std::function<void(QPDFObjectHandle)> adopt);
    // Changes the open page's media box to (0 0 width height). A page wider
    // or taller than 14400 points (placing an object with "adjustpage")
    // keeps these sizes for everything drawn on it and is scaled down as a
    // whole when it ends, so that no side is above 14400 points.
    void setPageSize(double width, double height);

    // --- Graphics state ---------------------------------------------------
    // The current transformation from user to page coordinates.
    const PdfMatrix& ctm() const { return m_ctm; }
    // Appends "cm" and updates the current transformation.
    void concat(const PdfMatrix& m);
    void save();
    void restore();

    // --- Parameters and errors --------------------------------------------
    PdfParameters& parameters() { return m_parameters; }
    // The page parameters (transition, duration, crop box) onto the open
    // page: set while a page is open, they hold for it as well.
    void applyPageParameters();
    const PdfParameters& parameters() const { return m_parameters; }
    int lastErrorNumber() const { return m_errorNumber; }
    const std::string& lastErrorMessage() const { return m_errorMessage; }
    const std::string& lastErrorReason() const { return m_errorReason; }
    void recordError(const PdfLibError& error);

    // Runs a load or open that a warning parameter governs: with `warnings`
    // on an error passes on; off, it is recorded and -1 is returned.
    template <class Load>
    int loadOrWarn(bool warnings, Load&& load)
    {
        try {
            return load();
        } catch (const PdfLibError& error) {
            // A cancel always throws, also what failed because of it.
            if (error.category() == PdfLibError::Category::Cancelled || pdfCancelRequested())
                pdfThrowCancelled();
            // The destination failing is no source that could not be
            // loaded: the document fails with it, whatever the warnings say;
            // nor is a font file refused for now one that is missing.
            if (warnings || pdfIsDestinationError(error.number()) || error.number() == PdfErrFontRefused)
                throw;
            recordError(error);
            return -1;
        }
    }

    // --- Stopping on request and progress (PDF_set_cancel_check) ----------
    const std::function<bool()>& cancelCheck() const { return m_cancelCheck; }
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }
    void setWriteProgress(std::function<void(int)> progress) { m_writeProgress = std::move(progress); }
    // Where font files are read (PDF_set_font_file_source); empty: where they are.
    const PdfFontFileSource& fontFileSource() const { return m_fontFileSource; }
    void setFontFileSource(PdfFontFileSource source) { m_fontFileSource = std::move(source); }
    // Where the calls on files read in place run (PDF_set_file_gate).
    const PdfFileGate& fileGate() const { return m_fileGate; }
    void setFileGate(PdfFileGate gate) { m_fileGate = std::move(gate); }
    void setPlacement(bool replace, PdfNameTaken nameTaken)
    {
        m_replace = replace;
        m_nameTaken = std::move(nameTaken);
    }

    // --- Parts --------------------------------------------------------------
    template <class T>
    T& part()
    {
        auto& slot = m_parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<T>(*this);
        return static_cast<T&>(*slot);
    }

    // --- The operations behind the public calls ---------------------------
    // `folder`, when set, is the destination's folder, opened by the
    // caller; `filename` is then the destination as messages name it.
    int beginDocument(const char* filename, const char* optlist, const CTargetFolder* folder = nullptr);
    void close();
    void beginPage(double width, double height);
    void endPage();
    PdfImages& images();
    PdfImport& import();
    PdfInfo& info();
    // Parsed source files shared with other documents (see PDF_new_source_cache).
    const std::shared_ptr<PdfSourceCache>& sourceCache() const { return m_sourceCache; }
    void setSourceCache(std::shared_ptr<PdfSourceCache> cache) { m_sourceCache = std::move(cache); }

private:
    void forEachPart(void (PdfDocumentPart::*notify)());
    void discardDocument();
    void scaleDownPage();
    void drawDeferred();
    void writeFinishedPages();
    void writeWhole(const std::function<void()>& sourcesRead);
    // Runs a write of the writer; one stopped by a cancel is undone.
    void writeUndoable(const std::function<void()>& write);

    PdfParameters m_parameters;
    std::function<bool()> m_cancelCheck;
    std::function<void(int)> m_writeProgress;
    PdfFontFileSource m_fontFileSource;
    PdfFileGate m_fileGate;
    bool m_replace = true;
    PdfNameTaken m_nameTaken;
    int m_errorNumber = 0;
    std::string m_errorMessage;
    std::string m_errorReason;
    bool m_failed = false;

    // The document.
    std::unique_ptr<QPDF> m_output;
    std::string m_destination; // "" for a document in memory
    std::string m_pageLayout; // "" or the /PageLayout name
    bool m_linearize = false;
    std::unique_ptr<PdfImages> m_images;
    std::unique_ptr<PdfImport> m_import;
    std::unique_ptr<PdfInfo> m_info;
    std::shared_ptr<PdfSourceCache> m_sourceCache;
    // Writes the pages as they are finished, when nothing needs the whole
    // document at once (linearisation); else none.
    std::unique_ptr<PdfIncrementalWriter> m_writer;
    // The temporary file the document is written to when it is written
    // whole (by m_writer otherwise).
    std::unique_ptr<PdfOutputFile> m_file;
    QPDFObjectHandle m_firstPage; // for the open action
    double m_firstPageTop = 0;

    // The open page.
    QPDFObjectHandle m_page;
    std::string m_content;
    std::map<std::string, int> m_nameCounters;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    // Below 1 when the page is larger than a page may be: what is drawn on
    // it is scaled by this when the page ends, to fit the largest page.
    double m_pageScale = 1;
    PdfMatrix m_ctm;
    std::vector<PdfMatrix> m_ctmStack;
    struct Deferred {
        std::function<void()> draw;
        std::function<void(QPDFObjectHandle)> adopt;
    };
    std::optional<Deferred> m_deferred;

    std::map<std::type_index, std::unique_ptr<PdfDocumentPart>> m_parts;
};

// The object handed out by PDF_new.
struct PDF : PdfDocument {
};

// The error frame of every public call: runs `body` on the object; a
// PdfLibError gets the call's name, becomes the last error and marks the
// document failed before it passes on; any other exception becomes a
// PdfLibError (internal) first. With `finishing` the call is allowed after
// an error; otherwise a failed document refuses it (PdfErrScope).
template <class Body>
auto pdfApiCall(PDF* p, const char* api, bool finishing, Body&& body) -> decltype(body(*p))
{
    if (!p)
        throw PdfLibError(PdfErrScope, PdfLibError::Category::Internal, std::string(api) + ": no library object", api);
    PdfCancelScope cancelScope(&p->cancelCheck());
    PdfFileGateScope gateScope(&p->fileGate());
    try {
        if (p->failed() && !finishing)
            pdfFail(PdfErrScope, PdfLibError::Category::Internal,
                    "Only the finishing calls are allowed after an error");
        return body(*p);
    } catch (PdfLibError& error) {
        // What fails once a cancel is asked for (qpdf may have turned the
        // cancel into a failure of its own) is the cancel; a cancel leaves
        // the document usable (see PDF_set_cancel_check).
        if (error.category() != PdfLibError::Category::Cancelled && pdfCancelRequested())
            error = PdfLibError(PdfErrCancelled, PdfLibError::Category::Cancelled, "Stopped on request");
        error.setApiName(api);
        p->recordError(error);
        if (p->hasDocument() && error.category() != PdfLibError::Category::Cancelled)
            p->setFailed();
        throw;
    } catch (const std::exception& failure) {
        PdfLibError error(PdfErrInternal, PdfLibError::Category::Internal,
                          std::string("Internal error: ") + failure.what(), api);
        if (pdfCancelRequested())
            error = PdfLibError(PdfErrCancelled, PdfLibError::Category::Cancelled, "Stopped on request", api);
        p->recordError(error);
        if (p->hasDocument() && error.category() != PdfLibError::Category::Cancelled)
            p->setFailed();
        throw error;
    }
}
