#pragma once

#include <QString>
#include <QStringList>

// What the Load and Save settings commands need of the settings: the
// pages' profile storage and the project files. False from a file call
// means nothing was loaded or the old file is as it was.
class IPDFSettingsFileStore
{
public:
    virtual ~IPDFSettingsFileStore() = default;

    virtual void LoadPDFSettings() = 0;
    virtual void SavePDFSettings() = 0;
    virtual bool LoadSettingsFromFile(const QString& path) = 0;
    virtual bool SaveSettingsToFile(const QString& path) = 0;
    // The stored passwords the pages' last load could not decrypt, by
    // value name ("UserPassword", ...), and why.
    virtual QStringList UnreadablePasswords() const { return {}; }
    virtual QString UnreadablePasswordsReason() const { return {}; }
    // Why the last file call failed, in words for the user; may be empty.
    virtual QString LastFileError() const { return {}; }
};
