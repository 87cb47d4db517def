#pragma once

#include <string>

// The temporary files being written in users' folders (CTargetFolder's),
// noted so that a program ended while a write is stuck (the forced end of
// CTerminationSignal) removes them: no hidden half-written file is left
// beside the user's. Plain POSIX: the PDF layer writes through it too.
class CUnfinishedWrites
{
public:
    // `name` in the folder open as descriptor `folder` is being written.
    static void Note(int folder, const std::string& name);
    // It is gone, or has become the file the user asked for.
    static void Forget(int folder, const std::string& name);
    // The folder is closed: whatever was noted in it is forgotten.
    static void ForgetFolder(int folder);
    // Whether a file is noted.
    static bool Any();
    // Removes every file still noted (a folder with what it holds), each
    // on a thread of its own, and returns once every removal returned. Its
    // caller bounds the wait: a removal on a disk that does not answer may
    // never return, though it holds up no other call here. After it nothing
    // more is noted: the process is ending.
    static void RemoveAll();
};
