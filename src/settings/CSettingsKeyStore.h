#pragma once

#include "platform/IKeyService.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the per-user key that protects the settings' passwords lives: a
// desktop key service (the keyring) where one answers, else a key file
// only the user can read (0600, in a 0700 folder of the user's data
// folder). A key is looked for in both places, so it is found where it
// was made. There is no built-in key.
//
// The service is asked only as long as the Waits allow: the GUI thread
// waits briefly, and what needs a key that has not come in time is kept
// as stored until a job's thread, which may wait seconds, or a later look,
// has the answer. Nothing here asks the user anything.
class CSettingsKeyStore
{
public:
    static constexpr int kKeySize = IKeyService::kKeySize;

    using Waits = IKeyService::Waits;

    enum class Places {
        SecretServiceOrFile, // the program's choice
        FileOnly, // tests that must not touch a desktop keyring
    };
    enum class FileState {
        Missing,
        Unreadable, // not a regular file of ours, or not readable: never replaced
        Damaged, // readable, but holds no key
        Found,
    };

    explicit CSettingsKeyStore(Places places = Places::SecretServiceOrFile, Waits waits = Waits::Briefly);
    // `service`: where a key is kept besides the key file; null for none.
    CSettingsKeyStore(std::shared_ptr<IKeyService> service, Waits waits);
    // The service `places` names: the desktop keyring, or none.
    static std::shared_ptr<IKeyService> ServiceFor(Places places);
    // Asked while waiting AsLongAsNeeded; true ends the wait at once.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // The key in the key file; empty when there is none that can be read.
    QByteArray FileKey();
    // The key in the desktop keyring; empty when it has none or has not
    // answered within the wait (see above). Never asks without a service.
    QByteArray ServiceKey();
    // The key new passwords are stored under: the key file's, else the
    // keyring's, else one made now and kept in the keyring (when it takes
    // one without asking the user) or the key file. Empty when it can be
    // kept nowhere.
    QByteArray FindOrCreateKey();
    // Asks the keyring now, waiting for nothing, so that a later ServiceKey
    // finds the answer there; not when a key file would serve.
    void AskServiceAhead();

    // Why a stored password does not open, from what the last look at both
    // places found, in the user's words ("the key file ... is missing and
    // the desktop keyring is locked").
    QString DescribeMissingKey() const;
    // Why FindOrCreateKey gave no key, in the user's words ("the key file
    // ... can't be written: ... and no desktop keyring runs in this
    // session").
    QString DescribeNoKeyKept() const;
    FileState GetFileState() const { return m_fileState; }

    // The key file's path.
    static QString KeyFilePath();

private:
    static QByteArray ReadKeyFile(FileState& state);
    bool WriteKeyFile(const QByteArray& key);
    QString DescribeService() const;

    std::shared_ptr<IKeyService> m_service;
    Waits m_waits;
    std::function<bool()> m_cancelled;
    FileState m_fileState = FileState::Missing;
    std::optional<IKeyService::KeyState> m_serviceState; // empty: not asked

    QString m_writeError; // why the key file could not be written
};
