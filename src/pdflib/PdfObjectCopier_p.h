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

#include <map>
#include <memory>
#include <set>
#include <string>

class PdfSourceFile;
class QPDF;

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

private:
    class StreamData;
    struct Pending;

    // The copy of `object` (of a reference: the copy of what it refers to),
    // of its value only (never the object it is).
    QPDFObjectHandle translate(const QPDFObjectHandle& object, int level, Pending& pending);
    QPDFObjectHandle value(QPDFObjectHandle object, int level, Pending& pending);
    QPDFObjectHandle reference(QPDFObjectHandle object, int level, Pending& pending);
    void fill(QPDFObjectHandle foreign, QPDFObjectHandle copy, int level, Pending& pending);

    QPDF& m_out;
    const std::set<QPDFObjGen>& m_pageTree;
    std::string m_path;
    std::map<QPDFObjGen, QPDFObjectHandle> m_copies; // source object -> its copy
    std::shared_ptr<StreamData> m_streamData;
};
