#include "pdflib/PdfImport_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfFormFields_p.h"
#include "pdflib/PdfInputFile_p.h"
#include "pdflib/PdfNumbers_p.h"
#include "pdflib/PdfObjectCopier_p.h"
#include "pdflib/PdfOptionList_p.h"
#include "pdflib/PdfPageTree_p.h"
#include "pdflib/PdfPlacement_p.h"
#include "pdflib/PdfSecurity_p.h"
#include "pdflib/PdfSourceCache_p.h"
#include "pdflib/PdfSourceFile_p.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// A source page copied into the output: what it draws, in its own space,
// and how it is shown. Placed on a page of its own size as it is, it
// becomes that page, its form fields kept as fields; placed any other way,
// it is wrapped in a form, what its fields show drawn into it.
struct CopiedPage {
    // Its content streams in the output: copied as stored, or one stream
    // of ours that draws the page as a form and its annotations (other
    // than form fields) after it.
    std::vector<QPDFObjectHandle> contents;
    QPDFObjectHandle resources;
    QPDFObjectHandle sourceContents; // the source's /Contents, for a joined form
    std::string ownContent; // the text of our stream, when the page has one
    // Its widget annotations (of the source), kept where the page is
    // copied whole; elsewhere drawn by `widgetDrawing` with the forms of
    // `widgetXObjects` after the page.
    std::vector<QPDFObjectHandle> widgets;
    std::string widgetDrawing;
    QPDFObjectHandle widgetXObjects;
    bool widgetsPlaced = false; // on a page of the output already
    PdfRect visible; // crop box, else media box
    std::optional<PdfRect> media, crop, bleed, trim, art;
    QPDFObjectHandle group; // its transparency group, copied
    int rotation = 0; // clockwise degrees
    PdfMatrix matrix; // rotation and user unit
    QPDFObjectHandle form; // made on first placement as a form
};

} // namespace

struct PdfImport::Source {
    std::string path;
    std::unique_ptr<PdfParsedSource> parsed;
    bool infoMode = false;
    bool open = true;
    // Pages already copied into the output, by page number: placing a page
    // twice copies it once.
    std::map<int, CopiedPage> pages;
    // Content streams copied into the output as forms.
    std::set<QPDFObjGen> usedContents;
    // Objects copied into the output (made with the first page placed).
    std::unique_ptr<PdfObjectCopier> copier;
    // Its fields in the output's form.
    PdfFormFields::SourceState form;
};

struct PdfImport::Page {
    int doc = -1;
    int pageNumber = 0;
    PdfRect box; // the page's extent as shown (after its matrix)
};

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& detail)
{
    pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
            "PDF file \"" + path + "\" is damaged or not a PDF file: " + detail, path);
}

[[noreturn]] void needsPassword(const std::string& path, bool given)
{
    pdfFail(PdfErrPdiPassword, PdfLibError::Category::Password,
            "PDF file \"" + path + "\" is protected; " + (given ? "the password is wrong" : "it needs its password"),
            path);
}

// The file opened, with its user password or none, but its pages may not be
// assembled into another document without the owner password.
[[noreturn]] void needsOwnerPassword(const std::string& path)
{
    pdfFail(PdfErrPdiPassword, PdfLibError::Category::Password,
            "PDF file \"" + path + "\" is protected; importing its pages needs its owner password", path);
}

// The passwords to try: as PDFDocEncoding (RC4 and AES-128 files) and as
// typed (UTF-8, AES-256 files).
std::vector<std::string> passwordForms(const std::string& password)
{
    std::vector<std::string> forms;
    std::string encoded;
    if (!password.empty() && pdfDocEncodedPassword(password, encoded) && encoded != password)
        forms.push_back(encoded);
    forms.push_back(password);
    return forms;
}

std::unique_ptr<QPDF> parsedFile(const std::shared_ptr<PdfSourceFile>& file, const std::string& password)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setLogger(pdfSilentLogger());
    pdf->setSuppressWarnings(true);
    pdf->setAttemptRecovery(true);
    pdf->processInputSource(file, password.c_str());
    return pdf;
}

std::unique_ptr<PdfParsedSource> parse(const std::string& path, const std::string& password)
{
    auto source = std::make_unique<PdfParsedSource>();
    source->file = std::make_shared<PdfSourceFile>(path);
    source->pdf = parsedFile(source->file, password);
    source->passwordForm = password;
    return source;
}

// Lets the parse of `source` go (before the next is made: it may be large)
// and parses its open file again.
QPDF& parseAgain(PdfParsedSource& source)
{
    source.pdf.reset();
    source.pdf = parsedFile(source.file, source.passwordForm);
    return *source.pdf;
}

// A source whose pages were read this many times since it was parsed is
// parsed again before the next document takes it.
constexpr std::size_t kPagesReadBeforeRenewal = 1000;

// qpdf keeps every object it has read as long as the parse lives: a source
// whose pages go to one document after another (a split) would hold all of
// them by its last part, and its page tree holds every page once walked.
// Parsed again from the same open file, it holds its cross-reference table
// and its pages as references not yet read. A page written inside its
// parent's /Kids has no number to find it by: such a source is kept.
void renew(PdfParsedSource& parsed)
{
    std::vector<QPDFObjGen> pages;
    pages.reserve(parsed.pages.size());
    for (const QPDFObjectHandle& page : parsed.pages) {
        if (!page.isIndirect())
            return;
        pages.push_back(page.getObjGen());
    }
    // The pages refer to the parse; they go first.
    parsed.pages.clear();
    parseAgain(parsed);
    parsed.pages.reserve(pages.size());
    for (const QPDFObjGen& page : pages)
        parsed.pages.push_back(parsed.pdf->getObject(page));
    parsed.pagesRead = 0;
}

std::unique_ptr<PdfParsedSource> openWithPassword(const std::string& path, const std::string& password)
{
    const std::vector<std::string> candidates = passwordForms(password);
    for (size_t i = 0; i < candidates.size(); ++i) {
        try {
            return parse(path, candidates[i]);
        } catch (const QPDFExc& error) {
            if (error.getErrorCode() != qpdf_e_password)
                damaged(path, error.getMessageDetail());
            if (i + 1 == candidates.size())
                needsPassword(path, !password.empty());
        }
    }
    needsPassword(path, !password.empty());
}

// Counts what passes and refuses the page past PdfLimits::ContentBytes.
class ContentBudget : public Pipeline
{
public:
    ContentBudget(Pipeline* next, const std::string& path, int page)
        : Pipeline("content budget", next)
        , m_path(path)
        , m_page(page)
    {
    }

    void write(unsigned char const* data, size_t length) override
    {
        m_count += (long long)length;
        if (m_count > PdfLimits::ContentBytes)
            pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                    "Page " + std::to_string(m_page) + " of PDF file \"" + m_path + "\" is damaged: its content is "
                        + "larger than " + std::to_string(PdfLimits::ContentBytes) + " bytes decoded, the limit",
                    m_path, m_page);
        if (getNext(true))
            getNext()->write(data, length);
    }
    // Each stream piped through finishes it: only done() ends the content.
    void finish() override { }
    void done()
    {
        if (getNext(true))
            getNext()->finish();
    }

private:
    std::string m_path;
    int m_page;
    long long m_count = 0;
};

// Pipes the page's content streams, decoded, one after another.
void pipePageContents(QPDFObjectHandle contents, Pipeline* out)
{
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray())
        streams = contents.getArrayAsVector();
    else
        streams.push_back(contents);
    for (QPDFObjectHandle& stream : streams) {
        if (!stream.isStream())
            continue;
        stream.pipeStreamData(out, 0, qpdf_dl_generalized);
        out->write(reinterpret_cast<const unsigned char*>("\n"), 1);
    }
}

// The content of a page of several streams (or of a stream turned into a
// form before) as one stream of the output, decoded when the output is
// written, within the budget: never held decoded in memory.
QPDFObjectHandle joinedContents(QPDF& out, const QPDFObjectHandle& contents, const std::string& path, int page)
{
    // The page is refused now, not when the output is written, when its
    // content is too large.
    {
        ContentBudget count(nullptr, path, page);
        pipePageContents(contents, &count);
    }
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&out);
    stream.replaceStreamData(
        [contents, path, page](Pipeline* pipeline) {
            ContentBudget budget(pipeline, path, page);
            pipePageContents(contents, &budget);
            budget.done();
        },
        QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return stream;
}

// The page's rotation in quarter turns clockwise: /Rotate may be any
// multiple of 90 (-90, 450, ...); anything else counts as none.
int pageRotation(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    if (!rotate.isNumber())
        return 0;
    const double degrees = rotate.getNumericValue();
    if (!std::isfinite(degrees) || std::fmod(degrees, 90.0) != 0)
        return 0;
    const int turn = int(std::fmod(degrees, 360.0));
    return turn < 0 ? turn + 360 : turn;
}

// A box with an area; qpdf gives [0 0 0 0] for anything that is not four
// numbers.
std::optional<PdfRect> rectangleOf(QPDFObjectHandle box)
{
    const auto r = box.getArrayAsRectangle();
    const PdfRect rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

// What a viewer shows of the page: its crop box, else its media box; a page
// that has neither (nor inherits one) is a Letter page, as viewers show it.
PdfRect visibleBox(const std::optional<PdfRect>& crop, const std::optional<PdfRect>& media)
{
    if (crop)
        return *crop;
    if (media)
        return *media;
    return {0, 0, 612, 792};
}

// The page's rotation and user unit as a form's /Matrix.
PdfMatrix pageMatrix(QPDFPageObjectHelper& page, int rotation)
{
    QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
    const double scale = unit.isNumber() && unit.getNumericValue() > 0 ? unit.getNumericValue() : 1.0;
    return PdfMatrix::scaling(scale, scale).then(PdfMatrix::rotation(-rotation));
}

QPDFObjectHandle arrayOf(const PdfRect& r)
{
    return pdfRectangleObject(r.llx, r.lly, r.urx, r.ury);
}

QPDFObjectHandle arrayOf(const PdfMatrix& m)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Matrix(m.a, m.b, m.c, m.d, m.e, m.f));
}

// What the page's annotations show, drawn after its content: each
// appearance stream becomes a form of `xobjects` in the output, named
// `prefix` and a number. Without `widgets`, the printable annotations that
// are not form fields (stamps, notes); with it, the form fields a viewer
// shows. Links and what has no appearance do not come along.
std::string drawnAnnotations(PdfObjectCopier& copier, QPDFPageObjectHelper& page, int rotation,
                             QPDFObjectHandle xobjects, bool widgets, const std::string& prefix)
{
    std::string content;
    int number = 0;
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
        if ((annotation.getSubtype() == "/Widget") != widgets)
            continue;
        QPDFObjectHandle appearance = annotation.getAppearanceStream("/N");
        if (!appearance.isStream())
            continue;
        std::string name;
        do
            name = prefix + std::to_string(++number);
        while (xobjects.hasKey(name));
        const std::string drawing =
            widgets ? annotation.getPageContentForAppearance(name, rotation, 0, an_invisible | an_hidden | an_no_view)
                    : annotation.getPageContentForAppearance(name, rotation, an_print, an_invisible | an_hidden);
        if (drawing.empty())
            continue;
        xobjects.replaceKey(name, copier.copy(appearance));
        content += drawing;
    }
    return content;
}

// The page's widget annotations (its form fields as the page shows them).
std::vector<QPDFObjectHandle> widgetsOf(QPDFPageObjectHelper& page)
{
    std::vector<QPDFObjectHandle> widgets;
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Widget"))
        widgets.push_back(annotation.getObjectHandle());
    return widgets;
}

// A form of the output made of `contents` (one stream of the output, made
// a form in place unless another page made it one before) or else of the
// source's content streams joined.
QPDFObjectHandle formOf(PdfDocument& document, const CopiedPage& page, std::set<QPDFObjGen>& usedContents,
                        const std::string& path, int pageNumber)
{
    QPDF& out = document.output();
    const std::vector<QPDFObjectHandle>& contents = page.contents;
    // A stream written already (a page's content) can no longer become a form.
    if (contents.size() == 1 && !document.isWritten(contents.front())
        && usedContents.insert(contents.front().getObjGen()).second)
        return contents.front();
    if (!page.ownContent.empty())
        return QPDFObjectHandle::newStream(&out, page.ownContent);
    return joinedContents(out, page.sourceContents, path, pageNumber);
}

void makeForm(QPDFObjectHandle form, const QPDFObjectHandle& resources, const PdfRect& box)
{
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/Resources", resources);
    dict.replaceKey("/BBox", arrayOf(box));
}

// The page's content streams copied as stored. A page of several streams
// is refused now when they are too large decoded together, as when they
// are joined into one form.
std::vector<QPDFObjectHandle> copiedStreams(PdfObjectCopier& copier, QPDFObjectHandle contents, const std::string& path,
                                            int pageNumber)
{
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray()) {
        for (QPDFObjectHandle& item : contents.getArrayAsVector()) {
            if (item.isStream())
                streams.push_back(item);
        }
        if (streams.size() > 1) {
            ContentBudget count(nullptr, path, pageNumber);
            pipePageContents(contents, &count);
        }
    } else if (contents.isStream()) {
        streams.push_back(contents);
    }
    for (QPDFObjectHandle& stream : streams)
        stream = copier.copy(stream);
    return streams;
}

// Copies the page into the output: its resources, content and what its
// printable annotations show (filled form fields, stamps), which are drawn
// after the page's own content, itself then a form of its own (/VmPage) so
// that its graphics state ends before them.
CopiedPage copyPage(PdfDocument& document, PdfObjectCopier& copier, QPDFObjectHandle page,
                    std::set<QPDFObjGen>& usedContents, const std::string& path, int pageNumber)
{
    QPDF& out = document.output();
    QPDFPageObjectHelper helper(page);
    CopiedPage copied;
    copied.rotation = pageRotation(helper);
    copied.matrix = pageMatrix(helper, copied.rotation);
    copied.media = rectangleOf(helper.getAttribute("/MediaBox", false));
    copied.crop = rectangleOf(helper.getAttribute("/CropBox", false));
    copied.visible = visibleBox(copied.crop, copied.media);
    copied.bleed = rectangleOf(page.getKey("/BleedBox"));
    copied.trim = rectangleOf(page.getKey("/TrimBox"));
    copied.art = rectangleOf(page.getKey("/ArtBox"));
    QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
    resources = resources.isDictionary() ? copier.copy(resources) : QPDFObjectHandle::newDictionary();
    copied.resources = resources.isDictionary() ? resources : QPDFObjectHandle::newDictionary();
    copied.sourceContents = page.getKey("/Contents");
    copied.contents = copiedStreams(copier, copied.sourceContents, path, pageNumber);
    if (page.getKey("/Group").isDictionary())
        copied.group = copier.copy(page.getKey("/Group"));
    if (!page.getKey("/Annots").isArray())
        return copied;
    copied.widgets = widgetsOf(helper);
    copied.widgetXObjects = QPDFObjectHandle::newDictionary();
    copied.widgetDrawing = drawnAnnotations(copier, helper, copied.rotation, copied.widgetXObjects, true, "/VmWidget");
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    const std::string annotations = drawnAnnotations(copier, helper, copied.rotation, xobjects, false, "/VmAnnot");
    if (annotations.empty())
        return copied;
    QPDFObjectHandle inner = formOf(document, copied, usedContents, path, pageNumber);
    makeForm(inner, copied.resources, copied.visible);
    std::string name = "/VmPage";
    while (xobjects.hasKey(name))
        name += "X";
    xobjects.replaceKey(name, inner);
    copied.resources = QPDFObjectHandle::newDictionary();
    copied.resources.replaceKey("/XObject", xobjects);
    copied.ownContent = "q " + name + " Do Q\n" + annotations;
    copied.contents = {QPDFObjectHandle::newStream(&out, copied.ownContent)};
    return copied;
}

// The copied page as a form XObject of the output (made once).
QPDFObjectHandle formForPage(PdfDocument& document, CopiedPage& page, std::set<QPDFObjGen>& usedContents,
                             const std::string& path, int pageNumber)
{
    if (page.form.isInitialized())
        return page.form;
    page.form = formOf(document, page, usedContents, path, pageNumber);
    makeForm(page.form, page.resources, page.visible);
    if (!page.widgetDrawing.empty()) {
        // What its form fields show, drawn after the page as a form.
        QPDFObjectHandle xobjects = page.widgetXObjects.shallowCopy();
        std::string name = "/VmBase";
        while (xobjects.hasKey(name))
            name += "X";
        xobjects.replaceKey(name, page.form);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        page.form = QPDFObjectHandle::newStream(&document.output(), "q " + name + " Do Q\n" + page.widgetDrawing);
        makeForm(page.form, resources, page.visible);
    }
    page.form.getDict().replaceKey("/Matrix", arrayOf(page.matrix));
    return page.form;
}

// Makes `target`, a page of the output, the copied page itself. A turned
// page (or one in other units) is turned by its content, upright as a
// placed page would be, its boxes turned with it; any other keeps its boxes
// as they are.
void adoptPage(QPDF& out, const CopiedPage& page, QPDFObjectHandle target)
{
    std::vector<QPDFObjectHandle> contents = page.contents;
    const PdfRect media = page.media.value_or(page.visible);
    PdfMatrix upright;
    if (!page.matrix.isIdentity()) {
        const PdfRect shown = media.mapped(page.matrix);
        upright = page.matrix.then(PdfMatrix::translation(-shown.llx, -shown.lly));
        contents.insert(contents.begin(), QPDFObjectHandle::newStream(&out, "q " + upright.operands() + " cm\n"));
    }
    target.replaceKey("/MediaBox", arrayOf(media.mapped(upright)));
    const std::pair<const char*, const std::optional<PdfRect>*> boxes[] = {
        {"/CropBox", &page.crop}, {"/BleedBox", &page.bleed}, {"/TrimBox", &page.trim}, {"/ArtBox", &page.art}};
    for (const auto& [key, box] : boxes) {
        if (*box)
            target.replaceKey(key, arrayOf(box->value().mapped(upright)));
    }
    if (contents.size() == 1)
        target.replaceKey("/Contents", contents.front());
    else if (!contents.empty())
        target.replaceKey("/Contents", QPDFObjectHandle::newArray(contents));
    target.replaceKey("/Resources", page.resources);
    if (page.group.isInitialized())
        target.replaceKey("/Group", page.group);
}

// A placement of the whole page at scale 1 with its lower-left corner at
// the origin of a page that grows to its size.
bool placesAsItIs(const PdfPlacement& placement, const PdfFitOptions& fit, const PdfRect& box, double x, double y)
{
    const PdfMatrix& m = placement.matrix;
    return fit.adjustPage && x == 0 && y == 0 && !placement.clip && m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1
           && m.e == -box.llx && m.f == -box.lly;
}

} // namespace

PdfImport::PdfImport(PdfDocument& document)
    : m_document(document)
{
}

PdfImport::~PdfImport()
{
    for (int doc = m_sources.first(); doc < m_sources.end(); ++doc) {
        if (Source* source = m_sources.find(doc))
            release(*source);
    }
}

int PdfImport::open(const std::string& filename, const char* optlist)
{
    m_document.requireDocument();
    PdfOptionList options(optlist, {{"password", PdfOptionList::Kind::Value}, {"infomode", PdfOptionList::Kind::Flag}});
    const std::string password = options.text("password", "");
    auto source = std::make_unique<Source>();
    source->path = filename;
    source->infoMode = options.flag("infomode", false);
    const std::string stamp = PdfInputFile::stampOf(filename);
    if (m_document.sourceCache() && !stamp.empty())
        source->parsed = m_document.sourceCache()->take(filename, password, stamp);
    try {
        if (!source->parsed)
            source->parsed = parseSource(filename, password, stamp);
        else if (source->parsed->pagesRead >= kPagesReadBeforeRenewal)
            renew(*source->parsed);
        source->parsed->file->setPool(&m_openFiles);
        QPDF& pdf = *source->parsed->pdf;
        // Pages of a protected file are imported with the owner password, or
        // with the user password (or none) when the file allows assembling.
        if (!source->infoMode && pdf.isEncrypted() && !pdf.ownerPasswordMatched() && !pdf.allowModifyAssembly()) {
            release(*source);
            needsOwnerPassword(filename);
        }
    } catch (const PdfLibError&) {
        throw;
    } catch (const std::exception& error) {
        damaged(filename, error.what());
    }
    return m_sources.add(std::move(source));
}

std::unique_ptr<PdfParsedSource> PdfImport::parseSource(const std::string& filename, const std::string& password,
                                                        const std::string& stamp)
{
    {
        PdfInputFile file(filename);
        if (file.read(0, 1024).find("%PDF-") == std::string::npos)
            damaged(filename, "it has no PDF header");
    }
    std::unique_ptr<PdfParsedSource> parsed = openWithPassword(filename, password);
    parsed->path = filename;
    parsed->password = password;
    parsed->stamp = stamp;
    PdfPageTree tree = pdfReadPageTree(
        *parsed->pdf, filename, [&parsed]() -> QPDF& { return parseAgain(*parsed); }, kPagesReadBeforeRenewal);
    parsed->pages = std::move(tree.pages);
    parsed->pageTree = std::move(tree.nodes);
    parsed->pagesRead = tree.pagesRead;
    parsed->version = parsed->pdf->getPDFVersion();
    return parsed;
}

void PdfImport::release(Source& source)
{
    if (!source.parsed)
        return;
    source.parsed->file->setPool(nullptr);
    if (m_document.sourceCache() && !m_document.failed() && source.parsed->file->failure().empty())
        m_document.sourceCache()->give(std::move(source.parsed));
    source.parsed.reset();
}

PdfImport::Source& PdfImport::source(int doc)
{
    Source* found = m_sources.find(doc);
    if (!found || !found->open)
        pdfFail(PdfErrBadHandle, PdfLibError::Category::Internal,
                "PDF document handle " + std::to_string(doc) + " is not valid");
    return *found;
}

std::unique_ptr<PdfObjectCopier> PdfImport::makeCopier(Source& s)
{
    auto copier = std::make_unique<PdfObjectCopier>(m_document.output(), s.parsed->pageTree, s.path, s.parsed->file);
    if (m_document.writesCopiesAsText()) {
        copier->writeAsText(
            [this](const QPDFObjectHandle& object, std::shared_ptr<const std::string> text) {
                m_document.writeAsText(object, std::move(text));
            },
            &s.parsed->texts);
    }
    return copier;
}

PdfImport::Page& PdfImport::page(int handle)
{
    Page* found = m_pages.find(handle);
    if (!found)
        pdfFail(PdfErrBadHandle, PdfLibError::Category::Internal,
                "PDF page handle " + std::to_string(handle) + " is not valid");
    return *found;
}

int PdfImport::openPage(int doc, int pageNumber, const char* optlist)
{
    const PdfOptionList checked(optlist, {}); // refuses options the call does not know
    Source& s = source(doc);
    if (s.infoMode)
        pdfFail(PdfErrPdiInfoMode, PdfLibError::Category::Password,
                "PDF file \"" + s.path + "\" was opened for its information only; its pages cannot be imported",
                s.path);
    const std::vector<QPDFObjectHandle>& pages = s.parsed->pages;
    if (pageNumber < 1 || size_t(pageNumber) > pages.size())
        pdfFail(PdfErrPdiPage, PdfLibError::Category::Unsupported,
                "PDF file \"" + s.path + "\" has no page " + std::to_string(pageNumber) + " (it has "
                    + std::to_string(pages.size()) + ")",
                s.path, pageNumber);
    const std::string level = m_document.parameters().compatibilityText();
    const std::string& version = s.parsed->version;
    if (m_document.compatibility() < 15 && version > level)
        pdfFail(PdfErrPdiVersion, PdfLibError::Category::Unsupported,
                "PDF file \"" + s.path + "\" is PDF " + version
                    + "; importing it needs PDF 1.5 or above (compatibility is " + level + ")",
                s.path, pageNumber);
    auto page = std::make_unique<Page>();
    page->doc = doc;
    page->pageNumber = pageNumber;
    try {
        auto found = s.pages.find(pageNumber);
        if (found == s.pages.end()) {
            if (!s.copier)
                s.copier = makeCopier(s);
            ++s.parsed->pagesRead;
            found = s.pages
                        .emplace(pageNumber, copyPage(m_document, *s.copier, pages[size_t(pageNumber - 1)],
                                                      s.usedContents, s.path, pageNumber))
                        .first;
        }
        page->box = found->second.visible.mapped(found->second.matrix);
    } catch (const PdfLibError&) {
        throw;
    } catch (const std::exception& error) {
        pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                "Page " + std::to_string(pageNumber) + " of PDF file \"" + s.path + "\" is damaged: " + error.what(),
                s.path, pageNumber);
    }
    if (page->box.width() <= 0 || page->box.height() <= 0)
        pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                "Page " + std::to_string(pageNumber) + " of PDF file \"" + s.path + "\" has no area", s.path,
                pageNumber);
    m_highestVersion = std::max(m_highestVersion, version);
    return m_pages.add(std::move(page));
}

void PdfImport::fitPage(int handle, double x, double y, const char* optlist)
{
    m_document.requirePage();
    const Page& p = page(handle);
    const PdfOptionList options = pdfFitOptionList(optlist);
    options.numbers("dpi", 1, 2, 0, 100000); // checked; it does not apply to pages
    const PdfFitOptions fit = PdfFitOptions::from(options);
    const PdfPlacement placement = pdfFit(p.box, p.box.width(), p.box.height(), fit, x, y);
    const int doc = p.doc;
    const int pageNumber = p.pageNumber;
    auto draw = [this, doc, pageNumber, placement, fit, x, y] {
        Source& s = *m_sources.find(doc);
        const QPDFObjectHandle form =
            formForPage(m_document, s.pages.at(pageNumber), s.usedContents, s.path, pageNumber);
        const std::string resource = m_document.addResource("/XObject", form, "Fm");
        pdfPlaceObject(m_document, placement, "/" + resource + " Do", fit.adjustPage, x, y);
    };
    // A page placed as it is on a page of its own size becomes that page
    // when nothing else is drawn on it: copied, not drawn through a form.
    // Its form fields come along, once: a turned page, or the same page
    // again, has them drawn instead.
    const CopiedPage& copied = m_sources.find(doc)->pages.at(pageNumber);
    const bool fieldsDrawn = !copied.widgets.empty() && (copied.widgetsPlaced || !copied.matrix.isIdentity());
    if (m_document.pageIsBlank() && placesAsItIs(placement, fit, p.box, x, y) && !fieldsDrawn) {
        m_document.setPageSize(p.box.width(), p.box.height());
        m_document.deferPlacement(draw, [this, doc, pageNumber](const QPDFObjectHandle& target) {
            Source& s = *m_sources.find(doc);
            CopiedPage& page = s.pages.at(pageNumber);
            adoptPage(m_document.output(), page, target);
            // Its widgets refer to the page.
            if (!page.widgets.empty())
                m_document.part<PdfFormFields>().addWidgets(*s.copier, *s.parsed->pdf, page.widgets,
                                                            m_document.pageReference(), s.form);
            page.widgetsPlaced = true;
        });
        return;
    }
    draw();
}

void PdfImport::closePage(int handle)
{
    m_pages.reset(handle);
}

void PdfImport::close(int doc)
{
    Source* found = m_sources.find(doc);
    if (!found)
        return;
    Source& s = *found;
    s.open = false;
    // A file none of whose pages were copied is let go at once; the others
    // are read until their pages are written.
    if (s.pages.empty()) {
        release(s);
        m_sources.reset(doc);
    } else {
        ++m_closedHeld;
    }
}

void PdfImport::releaseClosedSources()
{
    if (m_closedHeld == 0)
        return;
    for (int doc = m_sources.first(); doc < m_sources.end(); ++doc) {
        Source* found = m_sources.find(doc);
        if (!found || found->open || !found->parsed)
            continue;
        Source& s = *found;
        if (m_readFailure.empty() && !s.parsed->file->failure().empty()) {
            m_readFailure = s.parsed->file->failure();
            m_readFailurePath = s.path;
        }
        s.pages.clear();
        s.usedContents.clear();
        s.copier.reset();
        s.form = {};
        release(s);
        for (int handle = m_pages.first(); handle < m_pages.end(); ++handle) {
            const Page* page = m_pages.find(handle);
            if (page && page->doc == doc)
                m_pages.reset(handle);
        }
        // Nothing refers to a closed source once its pages are written.
        m_sources.reset(doc);
    }
    m_closedHeld = 0;
}

double PdfImport::value(const std::string& key, int doc, int page)
{
    Source& s = source(doc);
    if (page != -1)
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "PDF_get_pdi_value takes page -1");
    if (pdfLowered(key) == "/root/pages/count")
        return double(s.parsed->pages.size());
    pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Unknown PDF document value \"" + key + "\"");
}

const std::string& PdfImport::parameter(const std::string& key, int doc, int page)
{
    Source& s = source(doc);
    if (page != -1)
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "PDF_get_pdi_parameter takes page -1");
    if (key.size() <= 6 || pdfLowered(key.substr(0, 6)) != "/info/")
        pdfFail(PdfErrParameter, PdfLibError::Category::Internal, "Unknown PDF document parameter \"" + key + "\"");
    m_text.clear();
    try {
        QPDFObjectHandle info = s.parsed->pdf->getTrailer().getKey("/Info");
        QPDFObjectHandle value = info.isDictionary() ? info.getKey(key.substr(5)) : QPDFObjectHandle::newNull();
        if (value.isString())
            m_text = value.getUTF8Value();
        else if (value.isName())
            m_text = value.getName().substr(1);
    } catch (const std::exception&) {
        m_text.clear(); // damaged information reads as none
    }
    return m_text;
}

void PdfImport::requireSourcesRead() const
{
    if (!m_readFailure.empty())
        pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                "Cannot read \"" + m_readFailurePath + "\": " + m_readFailure, m_readFailurePath);
    for (int doc = m_sources.first(); doc < m_sources.end(); ++doc) {
        const Source* source = m_sources.find(doc);
        if (source && source->parsed && !source->parsed->file->failure().empty())
            pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                    "Cannot read \"" + source->path + "\": " + source->parsed->file->failure(), source->path);
    }
}
