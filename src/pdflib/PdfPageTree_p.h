#pragma once

// The pages of a source PDF file, found by walking its page tree with a
// stack of our own: a tree as deep as a file can make it costs no stack,
// and a node listed twice (or in a loop) is visited once, so that a few
// kilobytes of repeated /Kids cannot unfold into millions of pages.
// qpdf keeps every object it has read while its parse lives; given a way
// to parse the file again, the walk moves onto a new parse every so many
// pages, so that a long tree is never held read whole.

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFObjGen.hh>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QPDF;

struct PdfPageTree {
    std::vector<QPDFObjectHandle> pages; // in document order, of the last parse
    std::set<QPDFObjGen> nodes; // every node of the tree, pages included
    std::size_t pagesRead = 0; // pages read in the last parse
};

// The page tree of `pdf` (the file `path`). `parseAgain` (may be empty)
// parses the file again, lets the parse before go and gives the new one;
// it is called when `pagesPerParse` pages were read in one parse. Throws
// PdfErrPdiDamaged past PdfLimits::PageTreeDepth or
// PdfLimits::DocumentPages, or when the file has no page tree.
PdfPageTree pdfReadPageTree(QPDF& pdf, const std::string& path, const std::function<QPDF&()>& parseAgain = {},
                            std::size_t pagesPerParse = 0);
