#pragma once

#include "engine/base/ToolJobOptions.h"
#include "platform/MessageRequest.h"

// How a tool job ended, for the closing message its worker shows.
struct ToolJobResult {
    enum class Ending {
        Completed, // every source was tried
        Cancelled, // the user (or a No to a question) cancelled
        Stopped, // a destination could not be made, or the merged document failed
    };

    PDFToolKind Tool = PDFToolKind::Merge;
    Ending End = Ending::Completed;
    int SourceCount = 0;
    int ConvertedCount = 0; // sources that gave at least one written page
    int ErrorCount = 0; // PDF layer errors reported during the job

    // The tool's caption ("PDF File Merger", ...).
    static QString ToolCaption(PDFToolKind tool);
    // The closing message: the tool's success text only when the job
    // completed without errors and wrote something; otherwise what happened.
    MessageRequest ClosingMessage() const;
};
