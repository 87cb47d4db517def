#pragma once

#include "settings/IPDFSettingsFileStore.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The main frame's "Load settings..." and "Save settings..." commands:
// the file dialog, the sheet's project-file calls and the messages.
class CPDFSettingsFileCommands
{
public:
    // Both must outlive the commands; `owner` is the dialogs' owner and is
    // disabled while the file dialog is open.
    CPDFSettingsFileCommands(IPDFSettingsFileStore& store, QWidget* owner);
    ~CPDFSettingsFileCommands();

    void OnLoadSettings();
    void OnSaveSettings();

    // Both run their file job (CPDFSettingsFileProgress) and return once it
    // has ended, the window's events served meanwhile, `owner` taking no
    // input.

    // After a file was chosen: restores the settings from it once it is
    // read whole, lets every page take what the profile now holds, and says
    // how it went (with the passwords that could not be decrypted). A
    // refused file, or a cancelled load, changes no page and nothing stored.
    void LoadSettings(const QString& path);
    // Saves the pages to the profile, then the settings to the file, and
    // says how it went. An existing file is replaced only by a complete
    // one, and not after a cancel that came before the replacing began.
    // The profile's own file is written in the background: a lock another
    // copy of the program holds does not hold the window up.
    void SaveSettings(const QString& path);

    // The names the user knows for the security page's password values.
    static QStringList PasswordNames(const QStringList& valueNames);

    // The project file to load (open) or save to; empty when cancelled.
    QString ChooseProjectFile(bool open);
    // Test seam: answers ChooseProjectFile without a dialog.
    using Chooser = std::function<QString(bool open)>;
    void SetChooserForTesting(Chooser chooser) { m_chooser = std::move(chooser); }

private:
    IPDFSettingsFileStore& m_sheet;
    QWidget* m_owner;
    Chooser m_chooser;
};
