#pragma once

#include "engine/sources/PdfFileInfo.h"

#include <QString>

#include <functional>

struct PDF;
class CSourcePdfOpener;
class IJobMessages;

// Reads page counts and document information of PDF files, each call with
// a PDF layer object of its own that opens the file into a document kept
// in memory: nothing is written to disk, and calls on different threads
// share nothing.
class CPdfFileInfoReader
{
public:
    // The file lists' reader: a file that opens gives its count, texts and
    // "Unprotected" (true); one that needs a password gives the protected
    // record, one that opens in no way the not-accessible record, a PDF
    // layer failure the empty record (all false). Shows nothing.
    // `cancelled`, when set, is asked while a large file is read; once it
    // says true the reading stops and gives the empty record.
    static bool ReadPdfFileInfo(const QString& path, PdfFileInfo& info, std::function<bool()> cancelled = {});

    struct PageCountResult {
        int Count = -1; // -1 when not read, -2 when protected
        bool Protected = false; // the file needs a password
    };
    // The tool pages' quiet count: one attempt, no question, no message.
    // Only a file that needs a password is protected; a damaged or missing
    // file gives (-1, false). False, with `result` untouched, when the PDF
    // layer fails.
    static bool GetPdfPageCountQuietly(const QString& path, PageCountResult& result);

    // A job's count: opens with the job's opener, which may try its
    // remembered password and ask. A PDF layer error, and a file that does
    // not open for another reason than its password, is reported through
    // `messages` with the caption "Open PDF File" and the path. False when
    // the file stayed closed or on an error; `count` is then untouched.
    static bool GetPdfPageCount(const QString& path, int& count, CSourcePdfOpener& opener, IJobMessages& messages);

    // The page count of a document opened in `pdf`.
    static int GetPageCount(PDF* pdf, int document);
};
