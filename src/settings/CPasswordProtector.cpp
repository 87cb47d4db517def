/*
 * Encrypts passwords into self-contained byte values and opens them again with libsodium's
 * secretbox. Protect writes under the store key; Unprotect passes each candidate key to Open until
 * one fits. Opener hands out an object that opens stored values later with a fresh protector for
 * each, sharing only the key service. The fetched keys are cached per object and wiped in the
 * destructor.
 */
#include "settings/CPasswordProtector.h"

#include "engine/settings/IStoredPasswordOpener.h"

#include <sodium.h>

#include <utility>

namespace {

constexpr char kVersion = 1;
// Version byte plus 24-byte nonce is 25 bytes. With the 16-byte authentication tag, an 8-byte
// password is stored as 49 bytes.
constexpr qsizetype kHeader = 1 + crypto_secretbox_NONCEBYTES;

// Zeroes the bytes before clear(), which would release the buffer without wiping it.
void forget(QByteArray& key)
{
    if (!key.isEmpty())
        sodium_memzero(key.data(), size_t(key.size()));
    key.clear();
}

// A protector of its own for each value: the waits of one job never hold
// another's.
class StoredPasswordOpener : public IStoredPasswordOpener
{
public:
    // Keeps its own map and a share of the service, so it can outlive the protector that made it.
    StoredPasswordOpener(std::shared_ptr<IKeyService> service, const QMap<QString, QByteArray>& stored)
        : m_service(std::move(service))
        , m_stored(stored)
    {
    }
    // A name that was not stored returns false and leaves the reason as it was.
    bool OpenStored(const QString& name, QString& password, QString& reason,
                    const std::function<bool()>& cancelled) override
    {
        password.clear();
        if (!m_stored.contains(name))
            return false;
        CPasswordProtector protector(m_service, CSettingsKeyStore::Waits::AsLongAsNeeded);
        // Must come before Unprotect, where the key lookups may wait.
        protector.SetCancelCheck(cancelled);
        if (protector.Unprotect(m_stored.value(name), password))
            return true;
        reason = protector.UnreadableReason();
        return false;
    }

private:
    const std::shared_ptr<IKeyService> m_service;
    const QMap<QString, QByteArray> m_stored;
};

} // namespace

CPasswordProtector::CPasswordProtector(CSettingsKeyStore::Places places, CSettingsKeyStore::Waits waits)
    : CPasswordProtector(CSettingsKeyStore::ServiceFor(places), waits)
{
}

// m_service is declared before m_keys, so it copies the pointer before the move empties it.
// Swapping the members would leave the openers without a service.
CPasswordProtector::CPasswordProtector(std::shared_ptr<IKeyService> service, CSettingsKeyStore::Waits waits)
    : m_service(service)
    , m_keys(std::move(service), waits)
{
}

std::shared_ptr<IStoredPasswordOpener> CPasswordProtector::Opener(const QMap<QString, QByteArray>& stored) const
{
    return std::make_shared<StoredPasswordOpener>(m_service, stored);
}

CPasswordProtector::~CPasswordProtector()
{
    forget(m_storeKey);
    forget(m_fileKey);
    forget(m_serviceKey);
}

bool CPasswordProtector::IsProtected(const QByteArray& stored)
{
    // No typed password starts with this control character.
    return !stored.isEmpty() && stored.at(0) == kVersion;
}

bool CPasswordProtector::Protect(const QString& password, QByteArray& stored)
{
    // Nothing to hide: no key is made (or asked of the keyring) for it.
    if (password.isEmpty()) {
        stored.clear();
        return true;
    }
    if (!HasStoreKey())
        return false;
    QByteArray text = password.toUtf8();
    // Sized in full before the nonce pointer is taken; a later resize could move the buffer under
    // it.
    stored.resize(kHeader + crypto_secretbox_MACBYTES + text.size());
    stored[0] = kVersion;
    auto* nonce = reinterpret_cast<unsigned char*>(stored.data() + 1);
    // A new nonce for each call, since one must not repeat under the same key. The same password
    // therefore gives different bytes each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(stored.data() + kHeader),
                          reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_storeKey.constData()));
    sodium_memzero(text.data(), size_t(text.size()));
    return true;
}

bool CPasswordProtector::HasStoreKey()
{
    if (sodium_init() < 0)
        return false;
    // A lookup that gave no key is tried again at the next call.
    if (m_storeKey.isEmpty())
        m_storeKey = m_keys.FindOrCreateKey();
    return m_storeKey.size() == crypto_secretbox_KEYBYTES;
}

bool CPasswordProtector::CanStore(QString& reason)
{
    reason.clear();
    if (HasStoreKey())
        return true;
    reason = m_keys.DescribeNoKeyKept();
    return false;
}

bool CPasswordProtector::Unprotect(const QByteArray& stored, QString& password)
{
    password.clear();
    if (!IsProtected(stored)) {
        password = QString::fromUtf8(stored); // kept in the clear by hand; protected at the next save
        return true;
    }
    if (sodium_init() < 0)
        return false;
    // The key file first: it answers at once. The keyring only when that
    // key does not open the value.
    if (m_fileKey.isEmpty())
        m_fileKey = m_keys.FileKey();
    if (Open(stored, m_fileKey, password))
        return true;
    if (m_serviceKey.isEmpty())
        m_serviceKey = m_keys.ServiceKey();
    if (Open(stored, m_serviceKey, password))
        return true;
    m_reason = m_keys.DescribeMissingKey();
    return false;
}

bool CPasswordProtector::Open(const QByteArray& stored, const QByteArray& key, QString& password)
{
    // Also turns away the empty key of a failed lookup, so Unprotect can go on to the next one.
    // The shortest value accepted is 41 bytes.
    if (key.size() != crypto_secretbox_KEYBYTES || stored.size() < kHeader + qsizetype(crypto_secretbox_MACBYTES))
        return false;
    QByteArray text(stored.size() - kHeader - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                                  reinterpret_cast<const unsigned char*>(stored.constData() + kHeader),
                                                  size_t(stored.size() - kHeader),
                                                  reinterpret_cast<const unsigned char*>(stored.constData() + 1),
                                                  reinterpret_cast<const unsigned char*>(key.constData()));
    // The tag did not match: a wrong key or altered bytes. The password is not touched.
    if (opened != 0)
        return false;
    password = QString::fromUtf8(text);
    sodium_memzero(text.data(), size_t(text.size()));
    return true;
}
