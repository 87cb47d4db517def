#pragma once

#include "pdflib/PdfLib.h"

// The file gate of a build's documents (PDF_set_file_gate): what the PDF
// layer reads in place (source PDF files, JPEG and PNG images, while they
// are loaded and while the document is written) is read on the worker of
// the source's place (CPlaceGates), which judges whether its disk answers.
// So a disk that stops answering after the source's look holds that worker,
// never the job's thread: the job waits while the disk makes progress, a
// slow one too, stops waiting at its Cancel (asked every 100 ms), and meets
// a refusal with the disk's message once the place is judged silent (the
// source is then left out, its reason CBoundedPathQuery::NoAnswerText).
class CSourceFileGate
{
public:
    static PdfFileGate Make();
    // Whether a gate refused a call of this thread since the last time this
    // was asked (its disk did not answer); asking clears it. The place may
    // answer again by now (its stand-in found the volume), so this, not the
    // place, says why a source failed.
    static bool TakeRefused();
};
