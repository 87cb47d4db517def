#pragma once

#include "engine/base/ToolJobOptions.h"

// The job state of each PDF tool's progress dialog. Every tool has codes of
// its own; the tool drivers end their loops on their tool's Cancel code.
enum ToolJobState : int {
    MergerCancel = 1308,
    MergerRun = 1310,
    MergerPause = 1312,
    SplitterCancel = 1314,
    SplitterRun = 1316,
    SplitterPause = 1318,
    ExtractorCancel = 1320,
    ExtractorRun = 1322,
    ExtractorPause = 1324,
    RemoverCancel = 1326,
    RemoverRun = 1328,
    RemoverPause = 1330,
};

// The three codes of one tool.
struct ToolJobStateCodes {
    int Cancel;
    int Run;
    int Pause;

    // The tool's codes, as its descriptor (PDFToolDescriptor) gives them.
    static ToolJobStateCodes For(PDFToolKind tool);
};
