#pragma once

#include "settings/CSettingsKeyStore.h"
#include "settings/IPasswordProtector.h"

// Passwords kept encrypted for the user: a version byte, a random nonce
// and the secretbox of the UTF-8 text under the user's key. A value is
// opened with the key file's key, else the desktop keyring's (a session
// without the keyring may have stored new values under a key file), and
// new values are stored under the key FindOrCreateKey gives. Keys are
// fetched on first use and kept for the life of the object; an empty
// password is kept as an empty value and needs no key.
class CPasswordProtector : public IPasswordProtector
{
public:
    explicit CPasswordProtector(CSettingsKeyStore::Places places = CSettingsKeyStore::Places::SecretServiceOrFile,
                                CSettingsKeyStore::Waits waits = CSettingsKeyStore::Waits::Briefly);
    // With `service` in place of the desktop keyring (null: the key file only).
    CPasswordProtector(std::shared_ptr<IKeyService> service, CSettingsKeyStore::Waits waits);
    ~CPasswordProtector() override;

    CPasswordProtector(const CPasswordProtector&) = delete;
    CPasswordProtector& operator=(const CPasswordProtector&) = delete;

    using IPasswordProtector::Unprotect;
    bool Protect(const QString& password, QByteArray& stored) override;
    bool Unprotect(const QByteArray& stored, QString& password) override;
    QString UnreadableReason() const override { return m_reason; }
    bool CanStore(QString& reason) override;
    void LookAhead() override { m_keys.AskServiceAhead(); }
    std::shared_ptr<IStoredPasswordOpener> Opener(const QMap<QString, QByteArray>& stored) const override;
    // Asked while waiting AsLongAsNeeded; true ends the wait.
    void SetCancelCheck(std::function<bool()> cancelled) { m_keys.SetCancelCheck(std::move(cancelled)); }

    // Whether stored bytes have the protected form (they may still not
    // decrypt).
    static bool IsProtected(const QByteArray& stored);

private:
    static bool Open(const QByteArray& stored, const QByteArray& key, QString& password);
    bool HasStoreKey();

    std::shared_ptr<IKeyService> m_service; // for the openers it hands out
    CSettingsKeyStore m_keys;
    QByteArray m_storeKey; // new values go under it
    QByteArray m_fileKey;
    QByteArray m_serviceKey;
    QString m_reason;
};
