#pragma once

#include "browser/ShellNameIndex.h"
#include "engine/sources/DragDropFileItem.h"
#include "platform/ShellItemIdList.h"
#include "platform/ShellNamespace.h"

#include <memory>
#include <vector>

// One item of the browser's model: its address and its file record.
// Owned by CShellItemModel; other classes hold it only while the model
// keeps it (until a removal the model announces).
struct ShellNode {
    enum class FetchState { None, Running, Done };
    // Whether a folder not listed yet holds folders, as a probe of the
    // file system found.
    enum class Subfolders { Unknown, Yes, No };

    ShellItemIdList IdList;
    DragDropFileItem Item; // FileName is the display name, FullPath the path (empty for Computer)
    ShellVolume::Kind VolumeKind = ShellVolume::Kind::Local;
    ShellNode* Parent = nullptr;
    std::vector<std::unique_ptr<ShellNode>> Children;
    ShellNameIndex ByName;
    int Row = 0;
    FetchState State = FetchState::None;
    Subfolders HasSubfolders = Subfolders::Unknown;
    bool Unreadable = false; // the last listing could not read the folder
    bool NotResponding = false; // its listing waits on a volume that does not answer
    bool InfoRead = false; // the PDF information has been read
    quint64 Serial = 0;

    bool IsFolder() const { return Item.Attributes & ShellAttributes::kFolder; }
    bool IsComputer() const
    {
        return !IdList.IsDesktop() && IdList.GetLastItemId().kind == ShellItemId::Kind::Computer;
    }
};
