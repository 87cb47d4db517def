#pragma once

#include "engine/job/IBuildFileList.h"

#include <QtGlobal>

// A list the file list pane shows the counts of: the browsed folder or the
// drag-and-drop list. Besides the build's questions it answers the sizes
// of its files, for the status bar. Folders are not counted.
class IShownFileList : public IBuildFileList
{
public:
    virtual quint64 GetTotalFileSize() const = 0;
    virtual quint64 GetSelectedFileSize() const = 0;
};
