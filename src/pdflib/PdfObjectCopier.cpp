#include "pdflib/PdfObjectCopier_p.h"

#include "pdflib/PdfCancel_p.h"
#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfIncrementalWriter_p.h"
#include "pdflib/PdfSourceFile_p.h"

#include <qpdf/QPDF.hh>

#include <deque>
#include <stdexcept>
#include <tuple>
#include <vector>

// The data of copied streams, piped from the source as stored when the
// output is written.
class PdfObjectCopier::StreamData : public QPDFObjectHandle::StreamDataProvider
{
public:
    StreamData(std::string path, std::shared_ptr<PdfSourceFile> file)
        : m_path(std::move(path))
        , m_file(std::move(file))
    {
    }

    void add(QPDFObjGen copy, const QPDFObjectHandle& foreign) { m_foreign[copy] = foreign; }

    void provideStreamData(QPDFObjGen const& og, Pipeline* pipeline) override
    {
        auto found = m_foreign.find(og);
        bool filtered = false;
        if (found != m_foreign.end() && found->second.pipeStreamData(pipeline, &filtered, 0, qpdf_dl_none))
            return;
        if (m_file && !m_file->failure().empty())
            pdfFail(PdfErrCannotOpenInput, PdfLibError::Category::InputOutput,
                    "Cannot read \"" + m_path + "\": " + m_file->failure(), m_path);
        pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                "PDF file \"" + m_path + "\" is damaged: the data of object " + std::to_string(og.getObj())
                    + " cannot be read",
                m_path);
    }

private:
    std::string m_path;
    std::shared_ptr<PdfSourceFile> m_file;
    std::map<QPDFObjGen, QPDFObjectHandle> m_foreign;
};

// Indirect objects of the source met but not yet copied, with their level.
struct PdfObjectCopier::Pending {
    std::deque<std::tuple<QPDFObjectHandle, QPDFObjectHandle, int>> queue; // source, copy, level
    std::vector<QPDFObjGen> made; // source objects copied by this call
    long long count = 0;
};

PdfObjectCopier::PdfObjectCopier(QPDF& out, const std::set<QPDFObjGen>& pageTree, std::string path,
                                 std::shared_ptr<PdfSourceFile> file)
    : m_out(out)
    , m_pageTree(pageTree)
    , m_path(std::move(path))
    , m_streamData(std::make_shared<StreamData>(m_path, std::move(file)))
{
}

PdfObjectCopier::~PdfObjectCopier() = default;

void PdfObjectCopier::writeAsText(TextWriter write, PdfObjectTexts* texts)
{
    m_writeText = std::move(write);
    m_texts = texts;
}

QPDFObjectHandle PdfObjectCopier::copy(const QPDFObjectHandle& object)
{
    Pending pending;
    try {
        QPDFObjectHandle result = translate(object, 0, pending);
        for (std::size_t filled = 0; !pending.queue.empty(); ++filled) {
            // Each object counts as a kilobyte of work.
            if (filled % 1024 == 1023)
                pdfCheckCancelled(std::uint64_t(1) << 20);
            auto [foreign, copy, level] = pending.queue.front();
            fill(foreign, copy, level, pending);
            pending.queue.pop_front();
        }
        return result;
    } catch (...) {
        // The output keeps no placeholder, which it could not be written
        // with: the document stays usable after a page it refused.
        // Nor are the copies made by this call used again: some lead to
        // the placeholders.
        for (auto& [foreign, copy, level] : pending.queue) {
            if (copy.isReserved())
                m_out.replaceReserved(copy, QPDFObjectHandle::newNull());
        }
        for (const QPDFObjGen& og : pending.made)
            m_copies.erase(og);
        throw;
    }
}

QPDFObjectHandle PdfObjectCopier::translate(const QPDFObjectHandle& object, int level, Pending& pending)
{
    return object.isIndirect() ? reference(object, level, pending) : value(object, level, pending);
}

QPDFObjectHandle PdfObjectCopier::value(QPDFObjectHandle object, int level, Pending& pending)
{
    // Direct objects nest as deep as the parser allows (a few hundred levels).
    // Each container is read whole, once: asking it item by item costs a
    // type check per item, which large arrays (a font's widths) feel.
    switch (object.getTypeCode()) {
    case ::ot_dictionary: {
        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        for (auto& [key, item] : object.getDictAsMap()) {
            if (!item.isNull())
                copy.replaceKey(key, translate(item, level, pending));
        }
        return copy;
    }
    case ::ot_array: {
        std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
        for (QPDFObjectHandle& item : items)
            item = translate(item, level, pending);
        return QPDFObjectHandle::newArray(items);
    }
    default: return object.shallowCopy();
    }
}

QPDFObjectHandle PdfObjectCopier::reference(QPDFObjectHandle object, int level, Pending& pending)
{
    const QPDFObjGen og = object.getObjGen();
    if (m_pageTree.count(og))
        return QPDFObjectHandle::newNull();
    if (auto found = m_copies.find(og); found != m_copies.end())
        return found->second;
    if (level >= PdfLimits::ObjectDepth)
        pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                "PDF file \"" + m_path + "\" is damaged: its objects nest deeper than "
                    + std::to_string(PdfLimits::ObjectDepth) + " levels, the limit",
                m_path);
    if (++pending.count > PdfLimits::PageObjects)
        pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
                "PDF file \"" + m_path + "\" is damaged: a page uses more than "
                    + std::to_string(PdfLimits::PageObjects) + " objects, the limit",
                m_path);
    if (m_writeText && !object.isStream()) {
        if (std::shared_ptr<const std::string> text = textOf(object, og)) {
            QPDFObjectHandle copy = m_out.makeIndirectObject(QPDFObjectHandle::newDictionary());
            m_writeText(copy, std::move(text));
            m_copies[og] = copy;
            pending.made.push_back(og);
            return copy;
        }
    }
    QPDFObjectHandle copy =
        object.isStream() ? QPDFObjectHandle::newStream(&m_out) : QPDFObjectHandle::newReserved(&m_out);
    m_copies[og] = copy;
    pending.made.push_back(og);
    pending.queue.emplace_back(object, copy, level + 1);
    return copy;
}

std::shared_ptr<const std::string> PdfObjectCopier::textOf(QPDFObjectHandle object, QPDFObjGen og)
{
    // Texts kept for the next documents, up to this many bytes a source.
    constexpr std::size_t kTextBudget = 4u << 20;
    if (m_texts) {
        if (auto found = m_texts->texts.find(og); found != m_texts->texts.end())
            return found->second;
    }
    std::shared_ptr<const std::string> result;
    auto text = std::make_shared<std::string>();
    // A page (outside the page tree) is written with its parent: built.
    const bool page = object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page");
    if (!page && PdfIncrementalWriter::textOf(object, *text))
        result = std::move(text);
    if (m_texts && m_texts->bytes < kTextBudget) {
        m_texts->bytes += (result ? result->size() : 0) + sizeof(QPDFObjGen) + 64;
        m_texts->texts.emplace(og, result);
    }
    return result;
}

void PdfObjectCopier::fill(QPDFObjectHandle foreign, QPDFObjectHandle copy, int level, Pending& pending)
{
    if (!foreign.isStream()) {
        m_out.replaceReserved(copy, value(foreign, level, pending));
        return;
    }
    QPDFObjectHandle dict = foreign.getDict();
    QPDFObjectHandle target = copy.getDict();
    for (const std::string& key : dict.getKeys()) {
        if (key != "/Length" && key != "/Filter" && key != "/DecodeParms")
            target.replaceKey(key, translate(dict.getKey(key), level, pending));
    }
    m_streamData->add(copy.getObjGen(), foreign);
    // Filtered data is written as it comes: the writer would otherwise
    // decode and compress it again, however deep its filters nest. Data
    // stored plain is still compressed.
    if (!dict.getKey("/Filter").isNull())
        copy.setFilterOnWrite(false);
    copy.replaceStreamData(m_streamData, translate(dict.getKey("/Filter"), level, pending),
                           translate(dict.getKey("/DecodeParms"), level, pending));
}
