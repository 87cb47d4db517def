#pragma once

#include <QString>

#include <functional>
#include <memory>

class CTargetFolder;

// Where and how a destination document is put in place, as the job's
// existing-file policy decided it.
struct DestinationPlacement {
    // The destination's folder, opened once by the job: everything about
    // the file happens in it. Null: the document finds its folder by path.
    std::shared_ptr<const CTargetFolder> Folder;
    // Whatever has the destination's name when the document is finished is
    // replaced (the user chose Overwrite); else the name is taken only
    // while it is free.
    bool Replace = true;
    // The bytes the job's sources hold, when the folder's volume is to be
    // asked for room before the document begins (0: it is not asked).
    quint64 SpaceNeeded = 0;
    // Called when the name was taken while the document was written, with
    // the path that was taken: the path to try next in the same folder (and
    // `replace` set when it is to be replaced), or "" to give the document
    // up. Empty: the document is given up.
    std::function<QString(const QString& takenPath, bool& replace)> NameTaken;
};
