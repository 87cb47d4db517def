/*
 * Turns the outcome and counters of a finished tool job into the message shown at its end. The
 * descriptor supplies the tool's wording, End and the counters pick the sentence, and the count of
 * processed sources follows in every case but success.
 */
#include "engine/tools/ToolJobResult.h"

#include "engine/tools/PDFToolDescriptor.h"

QString ToolJobResult::ToolCaption(PDFToolKind tool)
{
    return PDFToolDescriptor::For(tool).JobCaption;
}

MessageRequest ToolJobResult::ClosingMessage() const
{
    const PDFToolDescriptor& tool = PDFToolDescriptor::For(Tool);
    const QString activity = tool.Activity;
    const QString processed =
        QStringLiteral("\n%1 of %2 source PDF files have been processed.").arg(ConvertedCount).arg(SourceCount);
    MessageRequest request;
    request.caption = ToolCaption(Tool);
    request.icon = MessageIcon::Warning;
    // The first match wins: a cancelled job with an ErrorCount of 2 is reported as canceled, not
    // as ended with errors.
    if (End == Ending::Cancelled)
        request.text = activity + QStringLiteral(" has been canceled.") + processed;
    else if (End == Ending::Stopped)
        request.text = activity + QStringLiteral(" stopped because of an error.") + processed;
    else if (ErrorCount > 0)
        request.text = activity + QStringLiteral(" ended with errors.") + processed;
    else if (ConvertedCount == 0)
        request.text = QStringLiteral("No destination PDF file has been written.") + processed;
    else {
        request.text = tool.Success;
        request.icon = MessageIcon::Information;
    }
    return request;
}
