#pragma once

#include "settings/CPDFSettingsFileJob.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// What the Load and Save settings commands need of the settings: the
// pages' profile storage and the project files. A file job that failed,
// which always says why, loaded nothing or left the old file as it was.
class IPDFSettingsFileStore
{
public:
    virtual ~IPDFSettingsFileStore() = default;

    virtual void LoadPDFSettings() = 0;
    virtual void SavePDFSettings() = 0;
    // The job (not started) that reads the project file `path`; what it
    // read goes to TakeLoadedSettings.
    virtual std::unique_ptr<CPDFSettingsFileJob> LoadSettingsFromFile(const QString& path) = 0;
    // The settings a load job read take the place of the stored ones.
    virtual void TakeLoadedSettings(const QMap<QString, QVariant>& values) = 0;
    // The job (not started) that saves the stored settings, as they are
    // now, to the project file `path`.
    virtual std::unique_ptr<CPDFSettingsFileJob> SaveSettingsToFile(const QString& path) = 0;
    // The stored passwords the pages' last load could not decrypt, by
    // value name ("UserPassword", ...), and why.
    virtual QStringList UnreadablePasswords() const { return {}; }
    virtual QString UnreadablePasswordsReason() const { return {}; }
};
