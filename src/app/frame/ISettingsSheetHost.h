#pragma once

#include "engine/settings/PDFSettingsSnapshot.h"
#include "settings/IPDFSettingsFileStore.h"

#include <QString>

class IPDFSettingsSheet;
class QWidget;

// What the main window needs of the PDF settings sheet: its committed
// values for a job, the three General values a list-file build changes
// for one build, the modal sheet, and the profile and project-file
// storage of all pages.
class ISettingsSheetHost : public IPDFSettingsFileStore
{
public:
    virtual ~ISettingsSheetHost() = default;

    virtual IPDFSettingsSheet* JobSettings() = 0;

    virtual GeneralSettingsValues CommittedGeneral() const = 0;
    // Change only the committed values, never the working values or the
    // profile.
    virtual void SetCommittedBuildMode(int mode) = 0;
    virtual void SetCommittedDestinationNameOption(int option) = 0;
    virtual void SetCommittedDestinationName(const QString& name) = 0;

    // Runs the sheet modally over `parent`; true after OK.
    virtual bool RunSheet(QWidget* parent) = 0;
};
