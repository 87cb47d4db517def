#include "pdflib/PdfPageTree_p.h"

#include "pdflib/PdfDocument_p.h"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <utility>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& detail)
{
    pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
            "PDF file \"" + path + "\" is damaged or not a PDF file: " + detail, path);
}

bool isNode(QPDFObjectHandle& object)
{
    QPDFObjectHandle type = object.getKey("/Type");
    return type.isNameAndEquals("/Pages") || (!type.isNameAndEquals("/Page") && object.getKey("/Kids").isArray());
}

using Stack = std::vector<std::pair<QPDFObjectHandle, int>>; // nodes still to visit with their level

// Moves the walk onto a new parse: possible while every page found and
// every node still to visit has a number to find it by.
bool moveToNewParse(QPDF*& pdf, Stack& stack, const std::function<QPDF&()>& parseAgain)
{
    std::vector<QPDFObjGen> waiting;
    waiting.reserve(stack.size());
    for (const auto& [node, level] : stack) {
        if (!node.isIndirect())
            return false;
        waiting.push_back(node.getObjGen());
    }
    for (auto& entry : stack)
        entry.first = QPDFObjectHandle();
    pdf = &parseAgain();
    for (std::size_t i = 0; i < stack.size(); ++i)
        stack[i].first = pdf->getObject(waiting[i]);
    return true;
}

} // namespace

PdfPageTree pdfReadPageTree(QPDF& pdf, const std::string& path, const std::function<QPDF&()>& parseAgain,
                            std::size_t pagesPerParse)
{
    PdfPageTree tree;
    QPDF* current = &pdf;
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!root.isDictionary())
        damaged(path, "it has no page tree");
    // The pages found, by number while every one has one (and then taken
    // from the last parse); with one that has none (a dictionary inside its
    // parent's /Kids), as they are, and the walk stays in its parse.
    std::vector<QPDFObjGen> numbered;
    bool byNumber = true;
    std::size_t sinceTry = 0;
    // The next node to visit last.
    Stack stack{{root, 0}};
    root = QPDFObjectHandle();
    while (!stack.empty()) {
        auto [object, level] = std::move(stack.back());
        stack.pop_back();
        if (!object.isDictionary() || (object.isIndirect() && !tree.nodes.insert(object.getObjGen()).second))
            continue;
        if (!isNode(object)) {
            if (numbered.size() + tree.pages.size() >= size_t(PdfLimits::DocumentPages))
                damaged(path, "it has more than " + std::to_string(PdfLimits::DocumentPages) + " pages, the limit");
            if (byNumber && !object.isIndirect()) {
                byNumber = false;
                for (const QPDFObjGen& page : numbered)
                    tree.pages.push_back(current->getObject(page));
                numbered.clear();
            }
            if (byNumber)
                numbered.push_back(object.getObjGen());
            else
                tree.pages.push_back(object);
            // A flat tree's stack is long: moving it costs no more than 16
            // times the pages read since the last try.
            ++tree.pagesRead;
            if (parseAgain && byNumber && ++sinceTry >= std::max(pagesPerParse, stack.size() / 16)) {
                sinceTry = 0;
                object = QPDFObjectHandle();
                if (moveToNewParse(current, stack, parseAgain))
                    tree.pagesRead = 0;
            }
            continue;
        }
        if (level >= PdfLimits::PageTreeDepth)
            damaged(path,
                    "its page tree is deeper than " + std::to_string(PdfLimits::PageTreeDepth) + " levels, the limit");
        QPDFObjectHandle kids = object.getKey("/Kids");
        for (int i = kids.isArray() ? kids.getArrayNItems() - 1 : -1; i >= 0; --i)
            stack.emplace_back(kids.getArrayItem(i), level + 1);
    }
    if (byNumber) {
        tree.pages.reserve(numbered.size());
        for (const QPDFObjGen& page : numbered)
            tree.pages.push_back(current->getObject(page));
    }
    return tree;
}
