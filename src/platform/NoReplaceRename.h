#pragma once

// Putting a finished file (or folder) at a name without replacing what
// has that name. Plain POSIX, no Qt: the PDF layer uses it too.
//
// The exclusive rename is asked for first. A file system that has none
// (FUSE file systems such as FAT or exFAT, phones, network shares; NFS
// refuses every rename flag) gets a hard link, which fails on a taken name
// just the same, and the old name is then removed. Where there are no hard
// links either, the name is looked at once more right before a plain
// rename: another program that takes it in that moment is replaced, the
// best such a file system allows. A refusal for want of permission comes
// from the plain rename itself, never from a missing feature.

struct NoReplaceRenameResult {
    // 0 when the file has its new name; else errno (EEXIST: the name was
    // taken, and the file keeps its old name).
    int error = 0;
    // The file has its new name, but its old name, linked to it, could
    // not be removed (errno): it is there twice.
    int oldNameKept = 0;

    bool placed() const { return error == 0; }
};

// Renames `from` in the folder `fromFolder` to `to` in `toFolder` (folder
// descriptors, or AT_FDCWD for paths) only while nothing has that name.
NoReplaceRenameResult RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);

// Test seam: the file system is taken to lack what the fault says, as
// NFS (no exclusive rename) and FUSE file systems (no hard links either)
// do, or to refuse removing the old name after the link. The real file
// system still does the rest.
enum class NoReplaceRenameFault { None, NoExclusiveRename, NoHardLinks, OldNameStays };
void SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault fault);
