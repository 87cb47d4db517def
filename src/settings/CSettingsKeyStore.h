#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Where the per-user key that protects the settings' passwords lives: the
// desktop's Secret Service where one answers on the session bus, else a
// key file only the user can read (0600, in a 0700 folder of the user's
// data folder). A key is looked for in both places, so it is found where
// it was made. There is no built-in key.
//
// The keyring is asked on a thread of its own, once per run (the answer is
// kept for the process). The GUI thread waits for it only briefly: a
// keyring that has not answered by then is "not answered yet", and what
// needs its key is kept as stored until a job's thread, which may wait
// seconds for a slow keyring, or a later look, has the answer. Nothing here
// asks the user anything: a locked keyring, or one without a default
// keyring, counts as no keyring, as when none runs.
class CSettingsKeyStore
{
public:
    static constexpr int kKeySize = 32;
    // Briefly: the GUI thread's waits. For the key, from the moment the
    // question was first asked in this run (so only the first look waits);
    // for storing a new key, from the moment it is handed over (a key the
    // keyring did not take in time goes to the key file).
    static constexpr int kBriefLookupWaitMs = 50;
    static constexpr int kBriefStoreWaitMs = 80;
    // AsLongAsNeeded: off the GUI thread, a keyring slowed by a loaded
    // machine is waited for this long, the cancel check asked in between.
    static constexpr int kLongWaitMs = 10000;

    enum class Waits {
        Briefly, // the GUI thread
        AsLongAsNeeded, // a job's or a tool's own thread
    };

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
    enum class ServiceState {
        NotAsked, // FileOnly, or no key was needed from it yet
        NoBus, // no session bus in this session
        NotRunning, // no Secret Service on the bus
        NotYet, // it has not answered yet (a brief wait)
        Silent, // it did not answer within the long wait, or failed
        Locked, // the key, or the default keyring, is locked
        NoDefaultKeyring,
        NoKey, // it answered and holds no key of ours
        Found,
    };

    explicit CSettingsKeyStore(Places places = Places::SecretServiceOrFile, Waits waits = Waits::Briefly);
    // Asked while waiting AsLongAsNeeded; true ends the wait at once.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // The key in the key file; empty when there is none that can be read.
    QByteArray FileKey();
    // The key in the desktop keyring; empty when it has none or has not
    // answered within the wait (see above). Never asks with FileOnly.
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
    ServiceState GetServiceState() const { return m_serviceState; }

    // The key file's path.
    static QString KeyFilePath();

private:
    static QByteArray ReadKeyFile(FileState& state);
    bool WriteKeyFile(const QByteArray& key);
    QString DescribeService() const;

    Places m_places;
    Waits m_waits;
    std::function<bool()> m_cancelled;
    FileState m_fileState = FileState::Missing;
    ServiceState m_serviceState = ServiceState::NotAsked;
    QString m_writeError; // why the key file could not be written
};
