#include "PdfPageTree_p.h"

#include "PdfDocument_p.h"

#include <qpdf/QPDF.hh>

#include <utility>

namespace {

[[noreturn]] void damaged(const std::string& path, const std::string& detail)
{
    pdfFail(PdfErrPdiDamaged, PdfLibError::Category::Damaged,
            "PDF file \"" + path + "\" is damaged or not a PDF file: " + detail, path);
}

bool isNode(QPDFObjectHandle object)
{
    return object.getKey("/Type").isNameAndEquals("/Pages")
           || (!object.getKey("/Type").isNameAndEquals("/Page") && object.getKey("/Kids").isArray());
}

} // namespace

PdfPageTree pdfReadPageTree(QPDF& pdf, const std::string& path)
{
    PdfPageTree tree;
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!root.isDictionary())
        damaged(path, "it has no page tree");
    // Nodes still to visit with their level, the next one last.
    std::vector<std::pair<QPDFObjectHandle, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [object, level] = std::move(stack.back());
        stack.pop_back();
        if (!object.isDictionary() || (object.isIndirect() && !tree.nodes.insert(object.getObjGen()).second))
            continue;
        if (!isNode(object)) {
            if (tree.pages.size() >= size_t(PdfLimits::DocumentPages))
                damaged(path, "it has more than " + std::to_string(PdfLimits::DocumentPages) + " pages, the limit");
            tree.pages.push_back(object);
            continue;
        }
        if (level >= PdfLimits::PageTreeDepth)
            damaged(path,
                    "its page tree is deeper than " + std::to_string(PdfLimits::PageTreeDepth) + " levels, the limit");
        QPDFObjectHandle kids = object.getKey("/Kids");
        for (int i = kids.isArray() ? kids.getArrayNItems() - 1 : -1; i >= 0; --i)
            stack.emplace_back(kids.getArrayItem(i), level + 1);
    }
    return tree;
}
