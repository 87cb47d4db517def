#pragma once

// The pages of a source PDF file, found by walking its page tree with a
// stack of our own: a tree as deep as a file can make it costs no stack,
// and a node listed twice (or in a loop) is visited once, so that a few
// kilobytes of repeated /Kids cannot unfold into millions of pages.

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFObjGen.hh>

#include <set>
#include <string>
#include <vector>

class QPDF;

struct PdfPageTree {
    std::vector<QPDFObjectHandle> pages; // in document order
    std::set<QPDFObjGen> nodes; // every node of the tree, pages included
};

// The page tree of `pdf` (the file `path`). Throws PdfErrPdiDamaged past
// PdfLimits::PageTreeDepth or PdfLimits::DocumentPages, or when the file
// has no page tree.
PdfPageTree pdfReadPageTree(QPDF& pdf, const std::string& path);
