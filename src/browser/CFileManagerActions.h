#pragma once

#include <QString>

#include <vector>

class QAction;
class QMenu;

// The file-manager commands both browser menus offer, each with its id
// (from 20000), its text, whether the listing is refreshed after it, and the
// main window's id that sends it too where there is one.
struct FileManagerAction {
    int Id;
    const char* Text;
    bool RefreshAfter;
    int MainFrameId; // 0 when the main window has none
};

class CFileManagerActions
{
public:
    enum Id {
        Open = 20000,
        OpenWith,
        Cut,
        Copy,
        Paste,
        MoveToTrash,
        NewFolder,
        Rename,
        Properties,
    };

    static const std::vector<FileManagerAction>& All();
    static const FileManagerAction* Find(int id);
    // The action a main-window id stands for (new folder, properties, copy);
    // nullptr for others.
    static const FileManagerAction* FromMainFrameId(int id);

    // Adds the actions to `menu` at `before` (nullptr: at the end), each
    // carrying its id as data, followed by a separator.
    static void AddTo(QMenu& menu, const std::vector<int>& ids, QAction* before = nullptr);
};
