#include "settings/CSettingsKeyStore.h"

#include <sodium.h>

#include "platform/CAtomicFileWriter.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CProfileStore.h"
#include "settings/CKeyringService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

#include <utility>

namespace {

using KeyState = IKeyService::KeyState;

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

CSettingsKeyStore::CSettingsKeyStore(Places places, Waits waits)
    : CSettingsKeyStore(ServiceFor(places), waits)
{
}

std::shared_ptr<IKeyService> CSettingsKeyStore::ServiceFor(Places places)
{
    return places == Places::SecretServiceOrFile ? CKeyringService::Shared() : nullptr;
}

CSettingsKeyStore::CSettingsKeyStore(std::shared_ptr<IKeyService> service, Waits waits)
    : m_service(std::move(service))
    , m_waits(waits)
{
}

QString CSettingsKeyStore::KeyFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data + QLatin1Char('/') + CProfileStore::OrganisationName() + QLatin1Char('/')
           + CProfileStore::ApplicationName() + QStringLiteral("/settings.key");
}

QByteArray CSettingsKeyStore::FileKey()
{
    return ReadKeyFile(m_fileState);
}

QByteArray CSettingsKeyStore::ServiceKey()
{
    if (!m_service)
        return {};
    IKeyService::KeyAnswer answer = m_service->FindKey(m_waits, m_cancelled);
    m_serviceState = answer.state;
    if (answer.state != KeyState::Found || answer.key.size() != kKeySize)
        return {};
    return std::move(answer.key);
}

void CSettingsKeyStore::AskServiceAhead()
{
    // A key file serves first: the keyring is not needed then. Asked
    // through the door: the settings sheet opens on the GUI thread, and the
    // user's data folder may be on a disk that does not answer (then the
    // keyring is asked when the key is needed).
    if (!m_service)
        return;
    const QString path = KeyFilePath();
    if (!onWindowThread()) {
        if (CBoundedPathQuery::Ask<bool>(path, [path] { return QFileInfo::exists(path); }) == false)
            m_service->AskAhead();
        return;
    }
    // The window's thread waits for no look: the keyring is asked once the
    // look has found no key file, from the window's thread again.
    const auto found = std::make_shared<std::atomic<bool>>(true);
    CBoundedPathQuery::Submit(
        path, [path, found] { *found = QFileInfo::exists(path); },
        [service = m_service, found](bool answered) {
            if (answered && !*found)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [service] { service->AskAhead(); }, Qt::QueuedConnection);
        });
}

QByteArray CSettingsKeyStore::FindOrCreateKey()
{
    QByteArray key = FileKey();
    if (!key.isEmpty())
        return key;
    key = ServiceKey();
    if (!key.isEmpty())
        return key;
    // A key file that is there but cannot be read may still hold the key
    // of the passwords stored so far: it is never replaced. (A damaged one
    // holds none.)
    if (m_fileState == FileState::Unreadable || sodium_init() < 0)
        return {};
    key.resize(kKeySize);
    randombytes_buf(key.data(), size_t(key.size()));
    // Only a keyring that answered without a key of ours gets a new one:
    // one that did not answer in time may hold the key of earlier passwords.
    if (m_serviceState == KeyState::NoKey && m_service->StoreKey(key, m_waits, m_cancelled) == KeyState::Found) {
        m_serviceState = KeyState::Found;
        return key;
    }
    // A store whose wait ran out may still keep this key in the keyring:
    // it is the key file's too, so both places agree.
    if (WriteKeyFile(key))
        return key;
    sodium_memzero(key.data(), size_t(key.size()));
    return {};
}

QString CSettingsKeyStore::DescribeMissingKey() const
{
    const QString file = QDir::toNativeSeparators(KeyFilePath());
    if (m_fileState == FileState::Found && (!m_serviceState || m_serviceState == KeyState::Found))
        return QStringLiteral("they were stored under another key (by another account, or under a key since "
                              "replaced)");
    QStringList parts;
    switch (m_fileState) {
    case FileState::Missing: parts << QStringLiteral("the key file \"%1\" is missing").arg(file); break;
    case FileState::Unreadable: parts << QStringLiteral("the key file \"%1\" can't be read").arg(file); break;
    case FileState::Damaged: parts << QStringLiteral("the key file \"%1\" is damaged").arg(file); break;
    case FileState::Found: parts << QStringLiteral("the key in \"%1\" is another one").arg(file); break;
    }
    if (const QString service = DescribeService(); !service.isEmpty())
        parts << service;
    return parts.join(QStringLiteral(" and "));
}

QString CSettingsKeyStore::DescribeNoKeyKept() const
{
    const QString file = QDir::toNativeSeparators(KeyFilePath());
    QStringList parts;
    if (m_fileState == FileState::Unreadable)
        parts << QStringLiteral("the key file \"%1\" can't be read, and may hold the key of passwords stored before")
                     .arg(file);
    else
        parts << QStringLiteral("the key file \"%1\" can't be written: %2").arg(file, m_writeError);
    if (m_serviceState == KeyState::NoKey)
        parts << QStringLiteral("the desktop keyring did not take a key");
    else if (const QString service = DescribeService(); !service.isEmpty())
        parts << service;
    return parts.join(QStringLiteral(" and "));
}

QString CSettingsKeyStore::DescribeService() const
{
    if (!m_serviceState)
        return {};
    switch (*m_serviceState) {
    case KeyState::NoService: return QStringLiteral("no desktop keyring runs in this session");
    case KeyState::TimedOut:
        if (m_waits == Waits::Briefly)
            return QStringLiteral("the desktop keyring has not answered yet");
        [[fallthrough]];
    case KeyState::Silent:
    case KeyState::Cancelled: return QStringLiteral("the desktop keyring does not answer");
    case KeyState::Locked: return QStringLiteral("the desktop keyring is locked");
    case KeyState::NoPlace: return QStringLiteral("the desktop keyring has no default keyring");
    case KeyState::NoKey: return QStringLiteral("the desktop keyring holds no key of this program");
    case KeyState::Found: return QStringLiteral("the key in the desktop keyring is another one");
    }
    return {};
}

QByteArray CSettingsKeyStore::ReadKeyFile(FileState& state)
{
    const QFileInfo info(KeyFilePath());
    if (!info.exists() && !info.isSymLink()) {
        state = FileState::Missing;
        return {};
    }
    state = FileState::Unreadable;
    if (!info.isFile() || info.isSymLink())
        return {};
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (info.size() != kKeySize) {
        state = FileState::Damaged;
        return {};
    }
    // A key another user could read is no longer private; it is still the
    // key the passwords are under, so it is used and closed up again.
    if (file.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray key = file.read(kKeySize);
    if (key.size() == kKeySize)
        state = FileState::Found;
    return state == FileState::Found ? key : QByteArray();
}

bool CSettingsKeyStore::WriteKeyFile(const QByteArray& key)
{
    const QFileInfo info(KeyFilePath());
    m_writeError = QStringLiteral("its folder can't be made");
    if (!QDir().mkpath(info.path()))
        return false;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    m_writeError = QStringLiteral("its folder can't be made private");
    if (!QFile::setPermissions(info.path(), owner | QFileDevice::ExeOwner))
        return false;
    m_writeError.clear();
    return CAtomicFileWriter::writeWhole(info.filePath(), key, &m_writeError, owner);
}
