#pragma once

#include "engine/settings/PageRangeRecord.h"

#include <vector>

struct PDFBuildSettings;

// Page lists: the 1-based page numbers of one source in placing order.
// Duplicates and descending runs stay as built. Made once per source from
// its page count n and the job's page selection; the builders that take
// the settings also store the list's length in it.
//
// A bound is clamped on a copy: 0 or less becomes 1, then more than n
// becomes n (with n = 0 it ends as 0), so every source of a job starts
// from the same selection.
class CPageList
{
public:
    using Pages = std::vector<int>;

    // Selection modes of the TIFF options and the extractor and remover.
    enum PageRangeMode { RangeFromTo = 0, RangePreset = 1, RangeTyped = 2 };

    static int ClampBound(int value, int pageCount);

    // from..to after clamping, ascending or descending.
    static Pages MakeRangePageList(int from, int to, int pageCount);
    // Presets of the TIFF options and the extractor: 0 all, 1 first,
    // 2 last, 3 odd, 4 (and above) even pages.
    static Pages MakeSpecialPageList(int preset, int pageCount);
    // The run of each record, clamped, in the records' order.
    static Pages MakeRangesPageList(const std::vector<PageRangeRecord>& records, int pageCount);
    static Pages MakeAllPagesList(int pageCount);

    // The remover keeps, in ascending order, the pages its selection does
    // not name. Presets: 0 first, 1 last, 2 odd, 3 (and above) even pages
    // removed. Typed records are read unclamped.
    static Pages MakeRemoveRangePageList(int from, int to, int pageCount);
    static Pages MakeRemoveSpecialPageList(int preset, int pageCount);
    static Pages MakeRemoveRangesPageList(const std::vector<PageRangeRecord>& records, int pageCount);

    // The lists of a job, by its settings. BuildPageList is the TIFF sources'
    // list and writes TIFFPageListLength; the others write PDFPageListLength.
    static Pages BuildPageList(PDFBuildSettings& settings, int pageCount);
    static Pages BuildPdfSourcePageList(PDFBuildSettings& settings, int pageCount);
    static Pages BuildPageListForMerge(PDFBuildSettings& settings, int pageCount);
    static Pages BuildPageListForSplit(PDFBuildSettings& settings, int pageCount);
    static Pages BuildPageListForExtract(PDFBuildSettings& settings, int pageCount);
    static Pages BuildPageListForRemove(PDFBuildSettings& settings, int pageCount);
};
