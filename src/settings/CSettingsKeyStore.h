#pragma once

#include <QByteArray>
#include <QString>

// Where the per-user key that protects the settings' passwords lives: the
// desktop's Secret Service where one answers on the session bus, else a
// key file only the user can read (0600, in a 0700 folder of the user's
// data folder). A key is looked for in both places, so it is found where
// it was made. There is no built-in key.
class CSettingsKeyStore
{
public:
    static constexpr int kKeySize = 32;
    enum class Places {
        SecretServiceOrFile, // the program's choice
        FileOnly, // tests that must not touch a desktop keyring
    };

    explicit CSettingsKeyStore(Places places = Places::SecretServiceOrFile);

    // The key, or an empty array when none was made yet (or none can be
    // read). Never blocks without a session bus.
    QByteArray FindKey() const;
    // The key, made and kept now when there is none; empty when it can be
    // kept nowhere.
    QByteArray FindOrCreateKey() const;

    // The key file's path.
    static QString KeyFilePath();
    // Whether a Secret Service answers on the session bus now.
    static bool SecretServiceAvailable();

private:
    static QByteArray ReadKeyFile();
    static bool WriteKeyFile(const QByteArray& key);
    static QByteArray LookupSecret();
    static bool StoreSecret(const QByteArray& key);

    Places m_places;
};
