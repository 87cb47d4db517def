#pragma once

#include <QString>

#include <functional>

// The user's standard folders (the desktop, documents), as the user's
// folder settings in the config folder (user-dirs.dirs) name them. Those
// settings are a file on the user's disk: they are read once per process,
// on the worker of the config folder's place, through the door
// (CBoundedPathQuery), and the desktop folder is looked at there too.
// Until then, and when that disk does not answer, the usual folders stand:
// Desktop and Documents in the home folder. Any thread; nothing waits.
class CUserFolders
{
public:
    struct Table {
        QString desktop; // where the desktop folder is said to be
        QString documents;
        bool desktopStands = false; // a look found the desktop folder there
    };

    // Calls `then` once the table is read: at once, on the calling thread,
    // when it was read before; else on a thread of the door's. The first
    // call starts the read. `then` must own what it touches.
    static void WhenRead(std::function<void()> then);
    // The table read; the usual folders before the read ends.
    static Table Known();
    // The folder the desktop shows: the desktop folder where a look found
    // it, else the home folder (ShellNamespace::HomePath).
    static QString DesktopFolder();
};
