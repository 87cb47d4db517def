#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Multi-page TIFF sources through libtiff: counting their pages and finding
// old-style JPEG compression (6), and copying such a file page by page into
// a new-style JPEG (7) TIFF that the PDF layer reads in its place. All of it
// runs on the job's worker thread; libtiff's messages go nowhere.
class CTiffConverter
{
public:
    static constexpr int kOldJpeg = 6;

    struct TiffCounts {
        int PageCount = 0;
        // 1 no page uses old-style JPEG, 6 at least one does, -1 the file
        // cannot be opened as a TIFF.
        int Compression = -1;
    };

    // Counts the directories of `path`. False when libtiff cannot open it.
    static bool CountTiffPages(const QString& path, TiffCounts& counts);

    // The folder of the temporary copies, the program's own below the
    // user's application-data folder (made when missing); "" when it cannot
    // be made.
    static QString GetTemporaryFolder();
    // Removes the files in `folder` (the copies' folder) last written more
    // than a day before `now`, of every kind a job copies there (TIFF
    // conversions, stamp images, fonts, TIFF sources): copies left by a
    // build that never ended. Returns how many went.
    static int RemoveStaleCopies(const QString& folder, const QDateTime& now);
    // A name in `folder` for a copy of `fileName` that no file has, reserved
    // by creating the file empty: the source's own name when it is free,
    // else "stem (n).ext". "" when nothing can be created there.
    static QString MakeTemporaryTiffPath(const QString& folder, const QString& fileName);

    struct Hooks {
        std::function<bool()> Cancelled; // asked before every page
        std::function<void(int done)> Progress; // 0, each page copied, then pages + 1
    };

    // Copies every directory of `source` into `temporary` (an existing file
    // there is replaced) as RGB pages, JPEG-compressed at quality 30, with
    // their resolution, names and colour profile. Returns 1 when done (also
    // after a cancel, and after a later page failed: the pages copied so far
    // stay), 0 when the first page failed, -1 when a fault stopped the copy,
    // -2 when `temporary` cannot be created, -3 when `source` cannot be
    // opened. `copied`, when given, gets the number of pages in the copy; a
    // copy stopped by a failed page holds the pages before it only. The
    // caller removes `temporary` in every case.
    static int ConvertOldJpegTiff(const QString& source, const QString& temporary, const Hooks& hooks,
                                  int* copied = nullptr);
};
