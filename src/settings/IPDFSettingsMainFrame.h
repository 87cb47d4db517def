#pragma once

#include <QString>

// What the settings pages need from the main window. The main frame
// implements it; the pages never include it.
class IPDFSettingsMainFrame
{
public:
    virtual ~IPDFSettingsMainFrame() = default;
    // ActiveFileList (PDFSettingsSnapshot.h): the list that had the focus when the main window was
    // last deactivated.
    virtual int GetLastActiveFileList() const = 0;
    // The folder the main window's folder listing shows.
    virtual QString GetFileListFolder() const = 0;
};
