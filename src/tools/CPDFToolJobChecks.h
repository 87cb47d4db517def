#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <functional>
#include <vector>

class CDetachedWorkers;

// The checks a PDF tool runs before its job, as plain functions: each
// returns "" when the check passes, else the message to show. Every look
// at the user's disk goes through the door (CBoundedPathQuery), waited for
// however slow the disk: a path whose disk does not answer fails its check
// with the disk's message, one whose look got no thread (the disk was
// never asked) with NoThreadText. The checks that look at the disk block
// their caller; the page has them run by CheckOnDisk, beside the window's
// thread.
class CPDFToolJobChecks
{
public:
    // The destination fields as the page's check leaves them: name (or
    // prefix) and location trimmed, and the full path they make.
    struct Destination {
        QString Name;
        QString Location;
        QString FullPath;
    };

    // A name a user types for a PDF file: none of the characters that a
    // Windows file name refuses ("\\", "/", ":", "*", "?", "\"", "<", ">",
    // "|"), so files stay portable, and no NUL.
    static bool IsValidFileName(const QString& name);

    // Trims both texts; then the name (when `nameRequired`), the location,
    // the name's characters, the location's (NUL only) and that the location
    // is an existing folder (asked through the door), in that order. Trailing dots stay: on Linux
    // "x." is a folder of its own. Builds FullPath: location, one "/",
    // name and ".pdf".
    static QString CheckDestination(Destination& destination, bool nameRequired);
    // The same up to the look at the disk: the texts alone.
    static QString CheckDestinationFields(Destination& destination, bool nameRequired);

    // The merger's destination is none of the sources: not the same
    // canonical path (case counts) nor, for a file that exists, the same
    // file by device and inode.
    static QString CheckDestinationIsNoSource(const QString& fullPath, const std::vector<DragDropFileItem>& sources);

    // Every source still exists; the first missing one in list order is named.
    static QString CheckSourcesExist(const std::vector<DragDropFileItem>& sources);

    // The free space on the location's volume for the sources' total size.
    static QString CheckFreeSpace(const QString& location, const std::vector<DragDropFileItem>& sources);

    // The checks that look at the disk, in the page's order, for CheckOnDisk.
    struct DiskChecks {
        // In: the fields as typed; out: as CheckDestination leaves them.
        Destination Target;
        bool NameRequired = false;
        // The merger's: the destination is none of the sources.
        bool AgainstSources = false;
        std::vector<DragDropFileItem> Sources;
        // Out: the first failed check's message ("" when all passed), and
        // whether it is the free-space check's.
        QString Text;
        bool FreeSpaceFailed = false;
    };
    // Runs CheckDestination, CheckDestinationIsNoSource (when
    // AgainstSources), CheckFreeSpace and CheckSourcesExist in that order,
    // up to the first that fails, on a thread of `workers`, and hands the
    // outcome to `done` on the thread of the workers' receiver while it
    // lives. When no thread can be had, `done` is called before the return,
    // with the fields' own message or NoThreadText of the location.
    static void CheckOnDisk(CDetachedWorkers& workers, DiskChecks checks, const std::function<void(DiskChecks&)>& done);

    // What the user is told of a look at `path` through the door that got
    // no answer: the disk's message (CBoundedPathQuery::NoAnswerText) when
    // its place does not answer, else NoThreadText. Never waits.
    static QString UnansweredText(const QString& path);
    // A look at `path` got no thread: its disk was never asked.
    static QString NoThreadText(const QString& path);

    static QString SelectSourceText() { return QStringLiteral("Please select source PDF file."); }
    static QString SelectTwoSourcesText() { return QStringLiteral("Please select at least 2 source PDF files."); }
    // The invalid page-number list; `removing` for the page remover.
    static QString InvalidPageListText(bool removing);
};
