/*
 * Drives the making of one PDF at a time: beginDocument opens the destination and an empty qpdf
 * document, beginPage opens a page dictionary, drawing calls gather operators in m_content,
 * endPage turns them into a finished page, and close writes what remains and drops the document.
 * Finished pages go to m_writer, which writes them in batches, or stay in m_output until
 * writeWhole when the file is linearised. A placement that covers a whole blank page stays
 * deferred until something else is drawn, so calls that add to the page run drawDeferred first.
 * Once m_failed is set, endPage and close only clean up.
 */
#include "pdflib/PdfDocument_p.h"

#include "pdflib/PdfImages_p.h"
#include "pdflib/PdfImport_p.h"
#include "pdflib/PdfIncrementalWriter_p.h"
#include "pdflib/PdfInfo_p.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfOptionList_p.h"
#include "pdflib/PdfSecurity_p.h"
#include "pdflib/PdfWriter_p.h"

#include <qpdf/QPDFLogger.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cstdlib>

namespace {

// The largest side of a page, in points.
constexpr double kLargestPage = 14400;

// Finished pages are written in batches: after this many pages, or once
// this many closed sources wait for their pages to be written. Memory then
// stays flat however many pages and files a document takes, and a small
// document is written whole when it is closed.
constexpr int kPagesPerBatch = 256;
constexpr int kSourcesPerBatch = 64;

// Makes `pdf` an empty document. Its catalogue and page tree are made here:
// parsed from a file, as qpdf's own empty document has them, they cost every
// document (each part of a split) more than its page does.
void makeEmptyDocument(QPDF& pdf)
{
    // The 9 after startxref is the byte offset of the xref table: the header line is eight
    // characters and a line end. A header of another length needs another number here.
    static const char empty[] = "%PDF-1.3\nxref\n0 1\n0000000000 65535 f \n"
                                "trailer << /Size 1 /Root << /Type /Catalog >> >>\nstartxref\n9\n%%EOF\n";
    // qpdf reads from this buffer without taking it over, so the array is static and outlives the
    // document. The - 1 leaves out the terminating zero byte.
    pdf.processMemoryFile("empty PDF", empty, sizeof empty - 1);
    QPDFObjectHandle pages = QPDFObjectHandle::newDictionary();
    pages.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    pages.replaceKey("/Kids", QPDFObjectHandle::newArray());
    pages.replaceKey("/Count", QPDFObjectHandle::newInteger(0));
    // Takes the place of the direct catalogue in the parsed trailer. Catalogue and page tree are
    // both made indirect, as the PDF format asks of /Root and /Pages.
    QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
    root.replaceKey("/Type", QPDFObjectHandle::newName("/Catalog"));
    root.replaceKey("/Pages", pdf.makeIndirectObject(pages));
    pdf.getTrailer().replaceKey("/Root", pdf.makeIndirectObject(root));
}

} // namespace

void pdfFail(int number, PdfLibError::Category category, std::string message, std::string file, int page)
{
    // The empty string is the name of the public call, not known here; pdfApiCall sets it when the
    // error passes through.
    throw PdfLibError(number, category, std::move(message), std::string(), std::move(file), page);
}

std::shared_ptr<QPDFLogger> pdfSilentLogger()
{
    // One for all documents: it only discards.
    static const std::shared_ptr<QPDFLogger> silent = [] {
        auto logger = QPDFLogger::create();
        logger->setInfo(logger->discard());
        logger->setWarn(logger->discard());
        logger->setError(logger->discard());
        return logger;
    }();
    return silent;
}

PdfDocument::PdfDocument()
    : m_info(std::make_unique<PdfInfo>())
{
    // Only the exact value "1" turns this on; "true" or "01" leaves it off. The setting is kept in
    // the parameters, which discardDocument does not reset, so it holds for each document this
    // object makes.
    const char* deterministic = std::getenv("VELMORA_PDF_DETERMINISTIC");
    m_parameters.deterministic = deterministic && std::string(deterministic) == "1";
}

PdfDocument::~PdfDocument()
{
    // Parts may refer to the output document; they go first.
    m_parts.clear();
    // Left to the members' own destruction, m_import would go before m_output, being declared
    // after it, while the output may still refer to imported objects. discardDocument takes them
    // in the other order.
    discardDocument();
}

void PdfDocument::requireDocument() const
{
    if (!hasDocument())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "No document has begun");
}

void PdfDocument::requirePage() const
{
    if (!hasPage())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "No page is open");
}

QPDF& PdfDocument::output()
{
    requireDocument();
    return *m_output;
}

void PdfDocument::holdUntilClose(const QPDFObjectHandle& object)
{
    // Without a writer nothing is written before the close, so there is nothing to hold back. A
    // direct object is ignored.
    if (m_writer && object.isIndirect())
        m_writer->hold(object);
}

bool PdfDocument::isWritten(const QPDFObjectHandle& object) const
{
    return m_writer && m_writer->isWritten(object);
}

bool PdfDocument::writesCopiesAsText() const
{
    return m_writer && !m_writer->encrypted();
}

void PdfDocument::writeAsText(const QPDFObjectHandle& object, std::shared_ptr<const std::string> text)
{
    // m_writer is used unchecked: writesCopiesAsText() must have returned true for this document.
    m_writer->writeAsText(object, std::move(text));
}

void PdfDocument::copyStreamData(const QPDFObjectHandle& stream, std::shared_ptr<const PdfFilePieces> data)
{
    if (m_writer)
        m_writer->copyStreamData(stream, std::move(data));
}

void PdfDocument::writeNow(const QPDFObjectHandle& object)
{
    if (m_writer)
        writeUndoable([&] { m_writer->writeNow(object); });
}

void PdfDocument::writeUndoable(const std::function<void()>& write)
{
    // Taken before the write begins, so that rollBack returns the writer to the state it had
    // before this call, not to an empty file.
    const PdfIncrementalWriter::Mark mark = m_writer->mark();
    try {
        write();
    } catch (const PdfLibError& error) {
        // Once a cancel is asked for, an error of another category counts as the cancel too, as in
        // pdfApiCall. Other errors pass without a roll back: the document is marked failed and
        // will not be finished.
        if (error.category() != PdfLibError::Category::Cancelled && !pdfCancelRequested())
            throw;
        m_writer->rollBack(mark);
        // With no page left, m_firstPage would refer to a page that was given up. Cleared, it is
        // set again by the next page that ends.
        if (m_writer->pageCount() == 0)
            m_firstPage = QPDFObjectHandle();
        throw;
    }
}

PdfImages& PdfDocument::images()
{
    requireDocument();
    return *m_images;
}

PdfImport& PdfDocument::import()
{
    requireDocument();
    return *m_import;
}

PdfInfo& PdfDocument::info()
{
    return *m_info;
}

void PdfDocument::recordError(const PdfLibError& error)
{
    // Holds the latest error only. discardDocument leaves these fields alone, so the error can
    // still be read when the document is gone.
    m_errorNumber = error.number();
    m_errorMessage = error.message();
    m_errorReason = error.reason();
}

int PdfDocument::beginDocument(const char* filename, const char* optlist, const CTargetFolder* folder)
{
    if (hasDocument())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "A document has already begun");
    PdfOptionList options(optlist,
                          {{"pagelayout", PdfOptionList::Kind::Value}, {"linearize", PdfOptionList::Kind::Flag}});
    const std::string layout = options.keyword(
        "pagelayout",
        {"default", "singlepage", "onecolumn", "twocolumnleft", "twocolumnright", "twopageleft", "twopageright"},
        "default");
    pdfCheckSecurity(m_parameters);
    const std::string destination = filename ? filename : "";
    std::unique_ptr<PdfOutputFile> file;
    if (!destination.empty()) {
        try {
            file = std::make_unique<PdfOutputFile>(destination, folder);
            file->setPlacement(m_replace, m_nameTaken);
        } catch (const PdfLibError& error) {
            // The engine reads -1 and the last error here, not an exception.
            recordError(error);
            return -1;
        }
    }
    // The members change only from here on. Bad options, a refused security setting or a
    // destination that cannot be created have left by now, with no document begun.
    m_destination = destination;
    m_pageLayout = layout;
    m_linearize = options.flag("linearize", false);
    m_failed = false;
    m_output = std::make_unique<QPDF>();
    m_output->setLogger(pdfSilentLogger());
    m_output->setSuppressWarnings(true);
    makeEmptyDocument(*m_output);
    m_images = std::make_unique<PdfImages>(*this);
    m_import = std::make_unique<PdfImport>(*this);
    // Fast web view needs the whole document: qpdf's writer writes it at
    // the close.
    if (file && !m_linearize)
        m_writer = std::make_unique<PdfIncrementalWriter>(*m_output, std::move(file), destination, m_parameters);
    // Empty when the writer has taken the file above, and for a document in memory. m_file
    // therefore holds a file only for a linearised document, which writeWhole needs.
    m_file = std::move(file);
    return 1;
}

void PdfDocument::close()
{
    if (!hasDocument()) {
        if (m_failed)
            return;
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "No document has begun");
    }
    if (!m_failed && hasPage()) {
        try {
            endPage();
        } catch (const PdfLibError& error) {
            // A cancel gave the last page up; the pages before it are written.
            if (error.category() != PdfLibError::Category::Cancelled || !m_writer)
                throw;
        }
    }
    // What is left of a document written as it grows is small: it is
    // written to its end. A document written whole stops on a cancel.
    if (m_writer)
        PdfCancelScope::disarm();
    const bool write = !m_failed && !m_destination.empty();
    // m_firstPage is set when a page ends, so this also catches a document whose only page was
    // given up by a cancel. The document is still there after the throw; marked failed by
    // pdfApiCall, it is just discarded by the next close.
    if (write && !m_firstPage.isInitialized())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "The document has no page", m_destination);
    if (write) {
        // The parts go first: they complete objects held back until now, such as fonts, and these
        // must be whole before either way of writing reaches them.
        forEachPart(&PdfDocumentPart::documentClosing);
        m_info->apply(*m_output, m_parameters.deterministic);
        pdfApplyViewerOptions(*m_output, m_parameters, m_pageLayout, m_firstPage, m_firstPageTop);
        const auto sourcesRead = [this] { m_import->requireSourcesRead(); };
        if (m_writer)
            m_writer->finish(m_import->highestPlacedVersion(), sourcesRead);
        else
            writeWhole(sourcesRead);
    }
    // Not reached when the writing throws. Except after a cancel in writeWhole, the document then
    // stays until another close or the destructor discards it.
    discardDocument();
}

// m_file is set whenever close gets here: there is a destination but no m_writer, and
// beginDocument leaves that combination only for a linearised document, whose file it keeps in
// m_file.
void PdfDocument::writeWhole(const std::function<void()>& sourcesRead)
{
    try {
        pdfWriteDocument(*m_output, *m_file, m_parameters, m_linearize, m_import->highestPlacedVersion(), sourcesRead,
                         m_writeProgress);
    } catch (const PdfLibError& error) {
        // A cancelled write leaves no file; the document cannot be written again.
        if (error.category() == PdfLibError::Category::Cancelled)
            discardDocument();
        throw;
    }
}

// Whatever may refer to objects of the output (the deferred placement, the page, parts, images,
// the writer) goes before the output itself. Parameters and the resource name counters are kept
// for the next document.
void PdfDocument::discardDocument()
{
    m_deferred.reset();
    m_page = QPDFObjectHandle();
    m_content.clear();
    m_ctmStack.clear();
    m_parts.clear();
    m_images.reset();
    m_writer.reset(); // an unfinished file goes with it
    m_file.reset();
    m_firstPage = QPDFObjectHandle();
    // Imported sources last: the output may still refer to their objects.
    m_output.reset();
    m_import.reset();
    // Replaced, not just reset, because info() may be called while no document is open and returns
    // a reference without a check.
    m_info = std::make_unique<PdfInfo>();
    m_failed = false;
}

void PdfDocument::beginPage(double width, double height)
{
    requireDocument();
    if (hasPage())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "A page is already open");
    // Written as a negated range so that NaN, for which each comparison is false, is refused too.
    // The limit holds for the size asked for here; setPageSize accepts larger sizes later and
    // scales the page down.
    if (!(width >= 1 && width <= kLargestPage && height >= 1 && height <= kLargestPage))
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal,
                "Page size " + pdfNumber(width) + " x " + pdfNumber(height) + " is outside 1 to 14400 points");
    m_page = QPDFObjectHandle::newDictionary();
    m_page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    m_page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    if (!m_writer)
        m_page = m_output->makeIndirectObject(m_page);
    m_deferred.reset();
    m_content.clear();
    m_ctm = PdfMatrix();
    m_ctmStack.clear();
    // Without this, a second page of the same size, say 595 x 842 after 595 x 842, would make
    // setPageSize return early and leave the new dictionary without a /MediaBox.
    m_pageWidth = m_pageHeight = 0; // the new page has no size yet
    setPageSize(width, height);
    applyPageParameters();
    forEachPart(&PdfDocumentPart::pageBegun);
}

void PdfDocument::applyPageParameters()
{
    const auto& crop = m_parameters.cropBox;
    if (crop[0] != 0 || crop[1] != 0 || crop[2] != 0 || crop[3] != 0) {
        m_page.replaceKey("/CropBox", pdfRectangleObject(crop[0], crop[1], crop[2], crop[3]));
    }
    if (!m_parameters.transition.empty()) {
        // The keys are the values the transition parameter may have; at() below throws for any
        // other, so a style newly accepted there needs an entry here.
        static const std::map<std::string, std::string> styles = {
            {"blinds", "/Blinds"}, {"box", "/Box"},     {"cover", "/Cover"},     {"dissolve", "/Dissolve"},
            {"fade", "/Fade"},     {"fly", "/Fly"},     {"glitter", "/Glitter"}, {"push", "/Push"},
            {"replace", "/R"},     {"split", "/Split"}, {"uncover", "/Uncover"}, {"wipe", "/Wipe"},
        };
        auto transition = QPDFObjectHandle::newDictionary();
        transition.replaceKey("/Type", QPDFObjectHandle::newName("/Trans"));
        transition.replaceKey("/S", QPDFObjectHandle::newName(styles.at(m_parameters.transition)));
        m_page.replaceKey("/Trans", transition);
    } else {
        // This also runs while a page is open, so an entry set by an earlier call has to go when
        // the parameter is cleared.
        m_page.removeKey("/Trans");
    }
    if (m_parameters.duration > 0)
        m_page.replaceKey("/Dur", QPDFObjectHandle::newReal(m_parameters.duration, 3, true));
    else
        m_page.removeKey("/Dur");
}

void PdfDocument::endPage()
{
    if (!hasPage())
        return;
    if (!m_failed) {
        // Comes before the choice below, because a part may still add content, and that draws the
        // deferred placement.
        forEachPart(&PdfDocumentPart::pageEnding);
        // Adopting makes the page the placed object itself, with no content of ours around it, so
        // there would be nowhere to put the scaling of an oversized page. Such a page is drawn
        // instead.
        if (m_deferred && m_pageScale == 1) {
            m_deferred->adopt(m_page);
        } else {
            drawDeferred();
            // Balance what PDF_save left open, so the page's state is complete.
            for (size_t i = 0; i < m_ctmStack.size(); ++i)
                m_content += "Q\n";
            // After the loop above, since scaling wraps the content in its own q and Q, which pair
            // up only if the content is balanced.
            if (m_pageScale < 1)
                scaleDownPage();
            m_page.replaceKey("/Contents", QPDFObjectHandle::newStream(m_output.get(), m_content));
        }
        // Only the first page is made indirect for this. Its top edge is read from the media box,
        // which setPageSize has already scaled.
        if (!m_firstPage.isInitialized()) {
            m_firstPage = pageReference();
            m_firstPageTop = m_page.getKey("/MediaBox").getArrayAsRectangle().ury;
        }
        if (m_writer)
            m_writer->addPage(m_page);
        else
            m_output->addPage(m_page, false);
    }
    // The page is closed before anything is written, so a cancel thrown by the write below leaves
    // no open page behind and the next one can begin.
    m_deferred.reset();
    m_page = QPDFObjectHandle();
    m_content.clear();
    m_ctm = PdfMatrix();
    m_ctmStack.clear();
    // A document that may be cancelled writes each page as it ends, so that
    // a cancel gives up the page being written and no other.
    if (!m_failed && m_writer
        && (m_cancelCheck || m_writer->pendingPages() >= kPagesPerBatch
            || m_import->closedSourcesHeld() >= kSourcesPerBatch))
        writeFinishedPages();
}

void PdfDocument::writeFinishedPages()
{
    // The flush has to succeed before the sources are released, because the pages waiting may
    // still need their data. When a cancel throws here, the sources stay held.
    writeUndoable([this] { m_writer->flush(); });
    m_import->releaseClosedSources();
}

void PdfDocument::scaleDownPage()
{
    // The matrix put before the content does not reach the crop box or annotation rectangles,
    // which are given in page coordinates, so they are scaled one by one. At 0.5, a /Rect of 100
    // 200 300 400 becomes 50 100 150 200. The media box was scaled in setPageSize.
    const double s = m_pageScale;
    m_content = "q " + pdfNumber(s) + " 0 0 " + pdfNumber(s) + " 0 0 cm\n" + m_content + "Q\n";
    const auto scaled = [s](QPDFObjectHandle box) {
        const auto r = box.getArrayAsRectangle();
        return pdfRectangleObject(r.llx * s, r.lly * s, r.urx * s, r.ury * s);
    };
    if (m_page.getKey("/CropBox").isRectangle())
        m_page.replaceKey("/CropBox", scaled(m_page.getKey("/CropBox")));
    QPDFObjectHandle annotations = m_page.getKey("/Annots");
    for (int i = 0; annotations.isArray() && i < annotations.getArrayNItems(); ++i) {
        QPDFObjectHandle annotation = annotations.getArrayItem(i);
        if (annotation.getKey("/Rect").isRectangle())
            annotation.replaceKey("/Rect", scaled(annotation.getKey("/Rect")));
    }
}

QPDFObjectHandle PdfDocument::currentPage()
{
    requirePage();
    return m_page;
}

QPDFObjectHandle PdfDocument::pageReference()
{
    requirePage();
    // Done once per page: m_page then holds the reference, so later calls return the same object
    // and each annotation's /P names the same page.
    if (!m_page.isIndirect())
        m_page = m_output->makeIndirectObject(m_page);
    return m_page;
}

bool PdfDocument::pageIsBlank() const
{
    // Even a save undone by its restore leaves "q" and "Q" in the content, and the page no longer
    // counts as blank. The media box, transition and duration do not count.
    if (!hasPage() || m_deferred || !m_content.empty() || !m_ctm.isIdentity() || !m_ctmStack.empty())
        return false;
    QPDFObjectHandle page = m_page;
    return !page.hasKey("/Annots") && !page.hasKey("/CropBox") && page.getKey("/Resources").getKeys().empty();
}

void PdfDocument::deferPlacement(std::function<void()> draw, std::function<void(QPDFObjectHandle)> adopt)
{
    requirePage();
    // Replaces any placement deferred before without drawing it, so the page must be blank;
    // pageIsBlank() is false while one is deferred.
    m_deferred = Deferred{std::move(draw), std::move(adopt)};
}

void PdfDocument::drawDeferred()
{
    if (!m_deferred)
        return;
    // Taken out and cleared before it runs: when draw calls appendContent or addResource, they
    // come back to drawDeferred, which would otherwise start the same drawing again without end.
    // The local copy also keeps the function alive while it runs.
    const std::function<void()> draw = std::move(m_deferred->draw);
    m_deferred.reset();
    draw();
}

void PdfDocument::appendContent(std::string_view operators)
{
    requirePage();
    // Drawn first, so that the deferred placement lies beneath the new operators.
    drawDeferred();
    m_content.append(operators);
    m_content += '\n';
}

std::string PdfDocument::addResource(std::string_view category, const QPDFObjectHandle& object, std::string_view prefix)
{
    requirePage();
    drawDeferred();
    QPDFObjectHandle resources = m_page.getKey("/Resources");
    const std::string categoryKey(category);
    if (!resources.hasKey(categoryKey))
        resources.replaceKey(categoryKey, QPDFObjectHandle::newDictionary());
    QPDFObjectHandle dictionary = resources.getKey(categoryKey);
    // Indirect objects are compared by object number, so an image drawn twice on a page has one
    // entry. A direct object has no number to compare and gets a new name each time. substr(1)
    // drops the slash.
    if (object.isIndirect()) {
        for (const auto& [name, value] : dictionary.ditems()) {
            if (value.isIndirect() && value.getObjGen() == object.getObjGen())
                return name.substr(1);
        }
    }
    // The counters run on across pages: with "Im", one new image on each of two pages gives Im1
    // and Im2.
    const std::string name = std::string(prefix) + std::to_string(++m_nameCounters[std::string(prefix)]);
    dictionary.replaceKey("/" + name, object);
    return name;
}

void PdfDocument::addAnnotation(QPDFObjectHandle annotation)
{
    requirePage();
    drawDeferred();
    QPDFObjectHandle page = pageReference();
    if (!page.hasKey("/Annots"))
        page.replaceKey("/Annots", QPDFObjectHandle::newArray());
    annotation.replaceKey("/P", page);
    page.getKey("/Annots").appendItem(m_output->makeIndirectObject(annotation));
}

void PdfDocument::setPageSize(double width, double height)
{
    requirePage();
    // A page placed at its own size asks again for the size it has.
    if (width == m_pageWidth && height == m_pageHeight)
        return;
    m_pageWidth = width;
    m_pageHeight = height;
    // Sizes up to 14400 give 1. A page of 28800 x 14400 gives 0.5 and a media box of 14400 x 7200,
    // while pageWidth() still returns 28800 for whoever draws on it.
    m_pageScale = std::min(1.0, kLargestPage / std::max(width, height));
    m_page.replaceKey("/MediaBox", pdfRectangleObject(0, 0, width * m_pageScale, height * m_pageScale));
}

void PdfDocument::concat(const PdfMatrix& m)
{
    requirePage();
    // Writing nothing here keeps a blank page blank and a deferred placement deferred.
    if (m.isIdentity())
        return;
    appendContent(m.operands() + " cm");
    // Updated after the operator is appended, because appendContent may first draw a deferred
    // placement, which belongs under the old matrix. The new matrix applies before the earlier
    // ones: scaling by 2 after a move by 100 takes x = 10 to 20, then to 120.
    m_ctm = m.then(m_ctm);
}

void PdfDocument::save()
{
    requirePage();
    // 28 levels may be open at once; the 29th save throws before anything is written, so content
    // and stack still agree.
    if (m_ctmStack.size() >= 28)
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "Too many nested PDF_save calls");
    appendContent("q");
    m_ctmStack.push_back(m_ctm);
    forEachPart(&PdfDocumentPart::stateSaved);
}

void PdfDocument::restore()
{
    requirePage();
    // Checked before the operator is appended, so a stray restore puts no unmatched "Q" into the
    // content.
    if (m_ctmStack.empty())
        pdfFail(PdfErrScope, PdfLibError::Category::Internal, "PDF_restore without a matching PDF_save");
    appendContent("Q");
    m_ctm = m_ctmStack.back();
    m_ctmStack.pop_back();
    forEachPart(&PdfDocumentPart::stateRestored);
}

void PdfDocument::forEachPart(void (PdfDocumentPart::*notify)())
{
    // The order follows type_index, which is not fixed, so a part must not count on another being
    // told first. A part made during the loop does not upset it, as inserting into a map keeps
    // iterators valid, but it may or may not be told this time.
    for (auto& [type, part] : m_parts)
        ((*part).*notify)();
}
