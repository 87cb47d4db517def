#pragma once

#include "engine/base/ToolJobOptions.h"

#include <QString>

// The texts that name a PDF tool in its window: its tab, its progress
// dialog and its free-space message ("PDF Merger", ...). The checks' other
// messages and the closing message have the caption of ToolJobResult::ToolCaption.
inline QString PDFToolPageCaption(PDFToolKind tool)
{
    switch (tool) {
    case PDFToolKind::Merge: return QStringLiteral("PDF Merger");
    case PDFToolKind::Split: return QStringLiteral("PDF Splitter");
    case PDFToolKind::Extract: return QStringLiteral("PDF Page Extractor");
    case PDFToolKind::Remove: break;
    }
    return QStringLiteral("PDF Page Remover");
}
