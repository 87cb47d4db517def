#include "CProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>

namespace {

std::atomic<CProfileStore*> g_current{nullptr};

CProfileStore& defaultStore()
{
    static CProfileStore store(CProfileStore::defaultFilePath());
    return store;
}

} // namespace

CProfileStore::CProfileStore(const QString& filePath)
{
    // The profile may hold private values: create it owner-only before
    // QSettings first writes it (its later rewrites keep the permissions).
    if (!QFileInfo::exists(filePath) && QDir().mkpath(QFileInfo(filePath).absolutePath())) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

CProfileStore::~CProfileStore()
{
    Flush();
}

QString CProfileStore::OrganisationName()
{
    return QStringLiteral("Dornwick Software");
}

QString CProfileStore::ApplicationName()
{
    return QStringLiteral("Velmora PDF Manager (Lite Edition)");
}

QString CProfileStore::defaultFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QLatin1Char('/') + OrganisationName() + QLatin1Char('/') + ApplicationName()
           + QLatin1String(".conf");
}

CProfileStore& CProfileStore::current()
{
    CProfileStore* store = g_current.load();
    return store ? *store : defaultStore();
}

void CProfileStore::setCurrent(CProfileStore* store)
{
    g_current.store(store);
}

QString CProfileStore::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

QString CProfileStore::GroupPath(const QString& section)
{
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString CProfileStore::key(const QString& section, const QString& entry) const
{
    return GroupPath(section) + QLatin1Char('/') + entry;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    std::lock_guard lock(m_mutex);
    const QVariant value = m_settings->value(key(section, entry));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return writeValue(section, entry, QString::number(value));
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const
{
    std::lock_guard lock(m_mutex);
    const QVariant value = m_settings->value(key(section, entry));
    return value.isValid() ? value.toString() : defaultValue;
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return writeValue(section, entry, value);
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, QByteArray& value) const
{
    std::lock_guard lock(m_mutex);
    const QVariant stored = m_settings->value(key(section, entry));
    value.clear();
    if (!stored.isValid())
        return false;
    value = stored.toByteArray();
    return true;
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return writeValue(section, entry, value);
}

bool CProfileStore::writeValue(const QString& section, const QString& entry, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_settings->setValue(key(section, entry), value);
    return m_settings->status() == QSettings::NoError;
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const
{
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key(section, entry));
}

void CProfileStore::RemoveEntry(const QString& section, const QString& entry)
{
    std::lock_guard lock(m_mutex);
    m_settings->remove(entry.isEmpty() ? GroupPath(section) : key(section, entry));
}

QStringList CProfileStore::Entries(const QString& section) const
{
    std::lock_guard lock(m_mutex);
    m_settings->beginGroup(GroupPath(section));
    const QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

QStringList CProfileStore::Subsections(const QString& section) const
{
    std::lock_guard lock(m_mutex);
    m_settings->beginGroup(GroupPath(section));
    const QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    return groups;
}

QMap<QString, QVariant> CProfileStore::ValuesBelow(const QString& section) const
{
    std::lock_guard lock(m_mutex);
    QMap<QString, QVariant> values;
    m_settings->beginGroup(GroupPath(section));
    for (const QString& name : m_settings->allKeys())
        values.insert(name, m_settings->value(name));
    m_settings->endGroup();
    return values;
}

void CProfileStore::ReplaceValuesBelow(const QString& section, const QMap<QString, QVariant>& values)
{
    std::lock_guard lock(m_mutex);
    m_settings->beginGroup(GroupPath(section));
    m_settings->remove(QString());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->endGroup();
}

bool CProfileStore::Flush()
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    restrictPermissions();
    return m_settings->status() == QSettings::NoError;
}

void CProfileStore::restrictPermissions()
{
    const QString path = m_settings->fileName();
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
