#pragma once

// Copies objects of a source PDF file into the output document. Indirect
// objects are copied once per copier, so the pages of one source share
// their fonts and images in the output. The graph is walked with a queue of
// our own, never by recursion over references, within
// PdfLimits::ObjectDepth levels and PdfLimits::PageObjects objects a copy.
// A stream keeps its data as stored, filters and all: it is read from the
// source when the output is written and never decoded. A reference into
// the source's page tree becomes null: resources that point at a page or a
// /Pages node would otherwise drag the source's pages into the output.

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFObjGen.hh>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class PdfSourceFile;
class QPDF;

// Texts of a source's objects that refer to no other, as the writer writes
// them (see PdfObjectCopier::writeAsText), kept with the parsed source for
// the next document that copies them. nullptr for an object that refers to
// others.
struct PdfObjectTexts {
    std::map<QPDFObjGen, std::shared_ptr<const std::string>> texts;
    std::size_t bytes = 0;
};

class PdfObjectCopier
{
public:
    // `pageTree`: the nodes of the source's page tree (kept by the caller
    // while the copier is used); `path` names the source in messages;
    // `file` is the one the source is read from.
    PdfObjectCopier(QPDF& out, const std::set<QPDFObjGen>& pageTree, std::string path,
                    std::shared_ptr<PdfSourceFile> file);
    ~PdfObjectCopier();
    PdfObjectCopier(const PdfObjectCopier&) = delete;
    PdfObjectCopier& operator=(const PdfObjectCopier&) = delete;

    // `object` of the source as an object of the output (an indirect one for
    // an indirect `object`). Throws PdfErrPdiDamaged past the limits.
    QPDFObjectHandle copy(const QPDFObjectHandle& object);

    // Where the output is written as it goes: an indirect object that refers
    // to no other (not a stream) is not built in the output; an empty
    // dictionary stands for it and `write` is given its text, which the
    // writer writes in its place. `texts` (kept with the parsed source, may
    // be nullptr) keeps the texts for later copies.
    using TextWriter = std::function<void(const QPDFObjectHandle&, std::shared_ptr<const std::string>)>;
    void writeAsText(TextWriter write, PdfObjectTexts* texts);

private:
    class StreamData;
    struct Pending;

    // The copy of `object` (of a reference: the copy of what it refers to),
    // of its value only (never the object it is).
    QPDFObjectHandle translate(const QPDFObjectHandle& object, int level, Pending& pending);
    QPDFObjectHandle value(QPDFObjectHandle object, int level, Pending& pending);
    QPDFObjectHandle reference(QPDFObjectHandle object, int level, Pending& pending);
    void fill(QPDFObjectHandle foreign, QPDFObjectHandle copy, int level, Pending& pending);
    std::shared_ptr<const std::string> textOf(QPDFObjectHandle object, QPDFObjGen og);

    QPDF& m_out;
    const std::set<QPDFObjGen>& m_pageTree;
    std::string m_path;
    std::map<QPDFObjGen, QPDFObjectHandle> m_copies; // source object -> its copy
    std::shared_ptr<StreamData> m_streamData;
    TextWriter m_writeText;
    PdfObjectTexts* m_texts = nullptr;
};
