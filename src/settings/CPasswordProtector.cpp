#include "CPasswordProtector.h"

#include <sodium.h>

namespace {

constexpr char kVersion = 1;
constexpr qsizetype kHeader = 1 + crypto_secretbox_NONCEBYTES;

} // namespace

CPasswordProtector::CPasswordProtector(CSettingsKeyStore::Places places)
    : m_keys(places)
{
}

CPasswordProtector::~CPasswordProtector()
{
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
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
    if (sodium_init() < 0)
        return false;
    if (m_key.isEmpty())
        m_key = m_keys.FindOrCreateKey();
    if (m_key.size() != crypto_secretbox_KEYBYTES)
        return false;
    QByteArray text = password.toUtf8();
    stored.resize(kHeader + crypto_secretbox_MACBYTES + text.size());
    stored[0] = kVersion;
    auto* nonce = reinterpret_cast<unsigned char*>(stored.data() + 1);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(stored.data() + kHeader),
                          reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
    sodium_memzero(text.data(), size_t(text.size()));
    return true;
}

QString CPasswordProtector::Unprotect(const QByteArray& stored)
{
    if (!IsProtected(stored))
        return QString::fromUtf8(stored); // kept in the clear by hand; protected at the next save
    if (stored.size() < kHeader + qsizetype(crypto_secretbox_MACBYTES) || sodium_init() < 0)
        return {};
    if (m_key.isEmpty())
        m_key = m_keys.FindKey();
    if (m_key.size() != crypto_secretbox_KEYBYTES)
        return {};
    QByteArray text(stored.size() - kHeader - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()),
                                                  reinterpret_cast<const unsigned char*>(stored.constData() + kHeader),
                                                  size_t(stored.size() - kHeader),
                                                  reinterpret_cast<const unsigned char*>(stored.constData() + 1),
                                                  reinterpret_cast<const unsigned char*>(m_key.constData()));
    if (opened != 0)
        return {};
    const QString password = QString::fromUtf8(text);
    sodium_memzero(text.data(), size_t(text.size()));
    return password;
}
