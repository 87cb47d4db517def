#include "engine/tools/ToolJobResult.h"

namespace {

struct ToolTexts {
    const char* caption;
    const char* activity; // what the job does, as the start of a sentence
    const char* success;
};

ToolTexts textsFor(PDFToolKind tool)
{
    switch (tool) {
    case PDFToolKind::Merge:
        return {"PDF File Merger", "Merging source PDF files", "Merging source PDF files successful!"};
    case PDFToolKind::Split:
        return {"PDF File Splitter", "Splitting source PDF files", "Splitting source PDF files successful!"};
    case PDFToolKind::Extract:
        return {"PDF Page Extractor", "Extracting source PDF pages", "Extracting source PDF pages successful!"};
    case PDFToolKind::Remove: break;
    }
    return {"PDF Page Remover", "Removing PDF pages", "Removing PDF pages successful!"};
}

} // namespace

QString ToolJobResult::ToolCaption(PDFToolKind tool)
{
    return QString::fromLatin1(textsFor(tool).caption);
}

MessageRequest ToolJobResult::ClosingMessage() const
{
    const ToolTexts texts = textsFor(Tool);
    const QString activity = QString::fromLatin1(texts.activity);
    const QString processed =
        QStringLiteral("\n%1 of %2 source PDF files have been processed.").arg(ConvertedCount).arg(SourceCount);
    MessageRequest request;
    request.caption = ToolCaption(Tool);
    request.icon = MessageIcon::Warning;
    if (End == Ending::Cancelled)
        request.text = activity + QStringLiteral(" has been canceled.") + processed;
    else if (End == Ending::Stopped)
        request.text = activity + QStringLiteral(" stopped because of an error.") + processed;
    else if (ErrorCount > 0)
        request.text = activity + QStringLiteral(" ended with errors.") + processed;
    else if (ConvertedCount == 0)
        request.text = QStringLiteral("No destination PDF file has been written.") + processed;
    else {
        request.text = QString::fromLatin1(texts.success);
        request.icon = MessageIcon::Information;
    }
    return request;
}
