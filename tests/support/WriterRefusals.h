#pragma once

#include "SharedPathScene.h"

#include <QString>

#include <ostream>
#include <vector>

// Destinations that the program's writers refuse, each made in a
// SharedPathScene, with the reason each writer gives: the PDF writer
// (PDF_get_errreason, which a build shows) and CAtomicFileWriter
// (errorString). The victim is the user who writes. A build names the
// destination by its folder and the file's base name with ".pdf".
struct WriterRefusal {
    const char* name;
    QString (*setUp)(const SharedPathScene& scene); // gives the destination
    const char* pdfReason;
    const char* fileReason; // null: this writer replaces such a file
    // What a build run by the victim shows after "Creating destination PDF
    // file failed.\n" (%1 the destination, %2 its folder).
    const char* buildText;
};

const std::vector<WriterRefusal>& WriterRefusals();

inline void PrintTo(const WriterRefusal& refusal, std::ostream* os)
{
    *os << refusal.name;
}
