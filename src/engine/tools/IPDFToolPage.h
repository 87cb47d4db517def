#pragma once

#include "engine/base/ToolJobOptions.h"
#include "engine/sources/DragDropFileItem.h"

#include <vector>

// What a PDF tool page offers its job. Called on the GUI thread only.
class IPDFToolPage
{
public:
    virtual ~IPDFToolPage() = default;
    virtual PDFToolKind GetToolKind() const = 0;
    // The records of all rows, or of the selected rows, in list order.
    virtual std::vector<DragDropFileItem> GetSourceItems(bool allItems) const = 0;
    virtual ToolJobOptions GetToolJobOptions() const = 0;
};
