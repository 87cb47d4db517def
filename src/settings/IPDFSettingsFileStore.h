#pragma once

#include "settings/SettingsFileResult.h"

#include <QString>
#include <QStringList>

// What the Load and Save settings commands need of the settings: the
// pages' profile storage and the project files. A failed file call, which
// always says why, loaded nothing or left the old file as it was.
class IPDFSettingsFileStore
{
public:
    virtual ~IPDFSettingsFileStore() = default;

    virtual void LoadPDFSettings() = 0;
    virtual void SavePDFSettings() = 0;
    virtual SettingsFileResult LoadSettingsFromFile(const QString& path) = 0;
    virtual SettingsFileResult SaveSettingsToFile(const QString& path) = 0;
    // The stored passwords the pages' last load could not decrypt, by
    // value name ("UserPassword", ...), and why.
    virtual QStringList UnreadablePasswords() const { return {}; }
    virtual QString UnreadablePasswordsReason() const { return {}; }
};
