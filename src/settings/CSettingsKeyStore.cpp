#include "CSettingsKeyStore.h"

// GLib's headers name a member "signals", which Qt makes a keyword.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS
#include <sodium.h>

#include "CAtomicFileWriter.h"
#include "CProfileStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const kSecretLabel = "Velmora PDF Manager settings key";
const char* const kPurposeValue = "settings-passwords";

const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "com.dornwick.VelmoraPDFManager.SettingsKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

const QString kSecretsService = QStringLiteral("org.freedesktop.secrets");

} // namespace

CSettingsKeyStore::CSettingsKeyStore(Places places)
    : m_places(places)
{
}

QString CSettingsKeyStore::KeyFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data + QLatin1Char('/') + CProfileStore::OrganisationName() + QLatin1Char('/')
           + CProfileStore::ApplicationName() + QStringLiteral("/settings.key");
}

bool CSettingsKeyStore::SecretServiceAvailable()
{
    // Asked on a connection of our own, so a missing or silent bus costs
    // one failed connect, never a wait on the keyring.
    // The address is read afresh: the bus library keeps the first one it saw.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return false;
    const QString name = QStringLiteral("velmora-secret-service-probe");
    bool available = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        if (bus.isConnected() && bus.interface()) {
            QDBusConnectionInterface* daemon = bus.interface();
            available = daemon->isServiceRegistered(kSecretsService).value();
            if (!available) {
                const QDBusReply<QStringList> activatable =
                    bus.call(QDBusMessage::createMethodCall(
                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
                             QDBus::Block, 2000);
                available = activatable.isValid() && activatable.value().contains(kSecretsService);
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return available;
}

QByteArray CSettingsKeyStore::FindKey() const
{
    QByteArray key = ReadKeyFile();
    if (key.isEmpty() && m_places == Places::SecretServiceOrFile && SecretServiceAvailable())
        key = LookupSecret();
    return key;
}

QByteArray CSettingsKeyStore::FindOrCreateKey() const
{
    QByteArray key = FindKey();
    if (!key.isEmpty())
        return key;
    if (sodium_init() < 0)
        return {};
    key.resize(kKeySize);
    randombytes_buf(key.data(), size_t(key.size()));
    if (m_places == Places::SecretServiceOrFile && SecretServiceAvailable() && StoreSecret(key))
        return key;
    if (WriteKeyFile(key))
        return key;
    sodium_memzero(key.data(), size_t(key.size()));
    return {};
}

QByteArray CSettingsKeyStore::ReadKeyFile()
{
    const QFileInfo info(KeyFilePath());
    if (!info.isFile() || info.isSymLink() || info.size() != kKeySize)
        return {};
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A key another user could read is no longer private; it is still the
    // key the passwords are under, so it is used and closed up again.
    if (file.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.read(kKeySize);
}

bool CSettingsKeyStore::WriteKeyFile(const QByteArray& key)
{
    const QFileInfo info(KeyFilePath());
    if (!QDir().mkpath(info.path()))
        return false;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::setPermissions(info.path(), owner | QFileDevice::ExeOwner))
        return false;
    return CAtomicFileWriter::writeWhole(info.filePath(), key, nullptr, owner);
}

QByteArray CSettingsKeyStore::LookupSecret()
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(keySchema(), nullptr, &error, "purpose", kPurposeValue, nullptr);
    if (error)
        g_error_free(error);
    if (!secret)
        return {};
    const QByteArray key = QByteArray::fromBase64(QByteArray(secret));
    secret_password_free(secret);
    return key.size() == kKeySize ? key : QByteArray();
}

bool CSettingsKeyStore::StoreSecret(const QByteArray& key)
{
    GError* error = nullptr;
    const QByteArray text = key.toBase64();
    const gboolean stored =
        secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, kSecretLabel, text.constData(), nullptr,
                                   &error, "purpose", kPurposeValue, nullptr);
    if (error)
        g_error_free(error);
    return stored && LookupSecret() == key;
}
