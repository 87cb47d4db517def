#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <vector>

// The checks a PDF tool runs before its job, as plain functions: each
// returns "" when the check passes, else the message to show. The page
// runs them in its order and shows the first message (GUI thread). Every
// look at the user's disk goes through the door (CBoundedPathQuery): a
// path whose disk does not answer fails its check with the disk's message.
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

    // The merger's destination is none of the sources: not the same
    // canonical path (case counts) nor, for a file that exists, the same
    // file by device and inode.
    static QString CheckDestinationIsNoSource(const QString& fullPath, const std::vector<DragDropFileItem>& sources);

    // Every source still exists; the first missing one in list order is named.
    static QString CheckSourcesExist(const std::vector<DragDropFileItem>& sources);

    // The free space on the location's volume for the sources' total size.
    static QString CheckFreeSpace(const QString& location, const std::vector<DragDropFileItem>& sources);

    static QString SelectSourceText() { return QStringLiteral("Please select source PDF file."); }
    static QString SelectTwoSourcesText() { return QStringLiteral("Please select at least 2 source PDF files."); }
    // The invalid page-number list; `removing` for the page remover.
    static QString InvalidPageListText(bool removing);
};
