/*
 * Turns a job's page selection and a source's page count into the ordered list of page numbers to
 * place. The Make functions work on their arguments alone: they either append runs in the order
 * asked for, or walk the source from page 1 and keep what passes a test. The Build functions
 * choose among them by the settings and store the resulting length back there, so that length is
 * valid after the build and is overwritten when the next source's list is built into the same
 * field.
 */
#include "engine/compose/CPageList.h"

#include "engine/settings/PDFBuildSettings.h"

#include <algorithm>

namespace {

// Both ends are included, and the exit test follows the push, so equal bounds give one page; 5 to
// 3 gives 5, 4, 3.
void appendRun(CPageList::Pages& pages, int from, int to)
{
    const int step = from <= to ? 1 : -1;
    for (int p = from;; p += step) {
        pages.push_back(p);
        if (p == to)
            break;
    }
}

// Walking upward from 1 keeps the result ascending and free of duplicates whatever the test is; a
// page count of 0 gives an empty list.
template <typename Keep>
CPageList::Pages keptPages(int pageCount, Keep keep)
{
    CPageList::Pages pages;
    for (int p = 1; p <= pageCount; ++p) {
        if (keep(p))
            pages.push_back(p);
    }
    return pages;
}

// `length` is a field of the caller's settings, written here so that list and stored length cannot
// drift apart.
CPageList::Pages withLength(CPageList::Pages pages, int& length)
{
    length = static_cast<int>(pages.size());
    return pages;
}

} // namespace

int CPageList::ClampBound(int value, int pageCount)
{
    if (value <= 0)
        value = 1;
    if (value > pageCount)
        value = pageCount;
    return value;
}

CPageList::Pages CPageList::MakeRangePageList(int from, int to, int pageCount)
{
    Pages pages;
    appendRun(pages, ClampBound(from, pageCount), ClampBound(to, pageCount));
    return pages;
}

// Each preset is reduced to a first page, a count and a step. With 7 pages, odd gives 7 / 2 + 1 =
// 4 pages (1, 3, 5, 7) and even gives 7 / 2 = 3 pages (2, 4, 6).
CPageList::Pages CPageList::MakeSpecialPageList(int preset, int pageCount)
{
    const int n = pageCount;
    int first = 1;
    int count = 1;
    int step = 1;
    switch (preset) {
    case 0: count = n; break;
    case 1: break;
    case 2: first = n; break;
    case 3:
        count = n < 2 ? 1 : (n % 2 ? n / 2 + 1 : n / 2);
        step = 2;
        break;
    default:
        // A one-page source has no even page; first and count both fall back to 1, so the list is
        // page 1.
        first = n >= 2 ? 2 : 1;
        count = n < 2 ? 1 : n / 2;
        step = 2;
        break;
    }
    Pages pages;
    // A negative count cast to size_t would become huge and make reserve throw, hence the floor of
    // 0.
    pages.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        pages.push_back(first + i * step);
    return pages;
}

// Overlapping records repeat pages: 1-3 and 2-4 give 1, 2, 3, 2, 3, 4. No records give an empty
// list.
CPageList::Pages CPageList::MakeRangesPageList(const std::vector<PageRangeRecord>& records, int pageCount)
{
    Pages pages;
    for (const PageRangeRecord& record : records)
        appendRun(pages, ClampBound(record.FirstValue(), pageCount), ClampBound(record.LastValue(), pageCount));
    return pages;
}

CPageList::Pages CPageList::MakeAllPagesList(int pageCount)
{
    return keptPages(pageCount, [](int) { return true; });
}

// Clamping pulls a range beyond the end onto the last page: 15 to 20 of a 10-page source removes
// page 10.
CPageList::Pages CPageList::MakeRemoveRangePageList(int from, int to, int pageCount)
{
    const int a = ClampBound(from, pageCount);
    const int b = ClampBound(to, pageCount);
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return keptPages(pageCount, [&](int p) { return p < low || p > high; });
}

// The numbering differs from MakeSpecialPageList, which has "all" at 0: preset 2 selects the last
// page there but removes the odd pages here.
CPageList::Pages CPageList::MakeRemoveSpecialPageList(int preset, int pageCount)
{
    switch (preset) {
    case 0: return keptPages(pageCount, [](int p) { return p >= 2; });
    case 1: return keptPages(pageCount, [&](int p) { return p <= pageCount - 1; });
    case 2: return keptPages(pageCount, [](int p) { return p % 2 == 0; });
    default: return keptPages(pageCount, [](int p) { return p % 2 == 1; });
    }
}

CPageList::Pages CPageList::MakeRemoveRangesPageList(const std::vector<PageRangeRecord>& records, int pageCount)
{
    // Because the bounds are not clamped, a record 15-20 removes nothing from a 10-page source.
    // Each record may run in either direction, and with no records every page is kept.
    return keptPages(pageCount, [&](int p) {
        return std::none_of(records.begin(), records.end(), [p](const PageRangeRecord& r) {
            const int a = r.FirstValue();
            const int b = r.LastValue();
            return std::min(a, b) <= p && p <= std::max(a, b);
        });
    });
}

CPageList::Pages CPageList::BuildPageList(PDFBuildSettings& s, int pageCount)
{
    Pages pages;
    switch (s.MultipageTIFF.TIFFConvertRangeOptions) {
    case RangeFromTo:
        pages = MakeRangePageList(s.MultipageTIFF.TIFFImageConvert_PageFrom_StartPage,
                                  s.MultipageTIFF.TIFFImageConvert_PageFrom_EndPage, pageCount);
        break;
    case RangePreset:
        pages = MakeSpecialPageList(s.MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex, pageCount);
        break;
    // Any mode other than the two above is read as typed ranges.
    default: pages = MakeRangesPageList(s.TIFFPageRanges, pageCount); break;
    }
    return withLength(std::move(pages), s.TIFFPageListLength);
}

CPageList::Pages CPageList::BuildPdfSourcePageList(PDFBuildSettings& s, int pageCount)
{
    return withLength(MakeAllPagesList(pageCount), s.PDFPageListLength);
}

CPageList::Pages CPageList::BuildPageListForMerge(PDFBuildSettings& s, int pageCount)
{
    return withLength(MakeAllPagesList(pageCount), s.PDFPageListLength);
}

// The range mode is not consulted here: a split job goes by its from and to pages alone.
CPageList::Pages CPageList::BuildPageListForSplit(PDFBuildSettings& s, int pageCount)
{
    return withLength(MakeRangePageList(s.FromPage, s.ToPage, pageCount), s.PDFPageListLength);
}

CPageList::Pages CPageList::BuildPageListForExtract(PDFBuildSettings& s, int pageCount)
{
    Pages pages;
    switch (s.PageRangeMode) {
    case RangeFromTo: pages = MakeRangePageList(s.FromPage, s.ToPage, pageCount); break;
    case RangePreset: pages = MakeSpecialPageList(s.PagePreset, pageCount); break;
    default: pages = MakeRangesPageList(s.PageRanges, pageCount); break;
    }
    return withLength(std::move(pages), s.PDFPageListLength);
}

// Reads the same mode, bounds, preset and records as the extractor, but the list holds the pages
// that stay. It can be empty, for instance when the range covers the whole source.
CPageList::Pages CPageList::BuildPageListForRemove(PDFBuildSettings& s, int pageCount)
{
    Pages pages;
    switch (s.PageRangeMode) {
    case RangeFromTo: pages = MakeRemoveRangePageList(s.FromPage, s.ToPage, pageCount); break;
    case RangePreset: pages = MakeRemoveSpecialPageList(s.PagePreset, pageCount); break;
    default: pages = MakeRemoveRangesPageList(s.PageRanges, pageCount); break;
    }
    return withLength(std::move(pages), s.PDFPageListLength);
}
