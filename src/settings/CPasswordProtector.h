#pragma once

#include "CSettingsKeyStore.h"
#include "IPasswordProtector.h"

// Passwords kept encrypted for the current user: a version byte, a random
// nonce and the secretbox of the UTF-8 text under the user's key. The key
// is fetched on first use and kept for the life of the object; an empty
// password is kept as an empty value and needs no key.
class CPasswordProtector : public IPasswordProtector
{
public:
    explicit CPasswordProtector(CSettingsKeyStore::Places places = CSettingsKeyStore::Places::SecretServiceOrFile);
    ~CPasswordProtector() override;

    bool Protect(const QString& password, QByteArray& stored) override;
    QString Unprotect(const QByteArray& stored) override;

    // Whether stored bytes have the protected form (they may still not
    // decrypt).
    static bool IsProtected(const QByteArray& stored);

private:
    CSettingsKeyStore m_keys;
    QByteArray m_key;
};
