/*
 * Installs a profile store on a temporary file as the current one and withdraws it before the
 * store is destroyed.
 */
#include "TempProfile.h"

TempProfile::TempProfile()
    : m_store(std::make_unique<CProfileStore>(m_dir.filePath(QStringLiteral("profile.conf"))))
{
    CProfileStore::SetCurrent(m_store.get());
}

TempProfile::~TempProfile()
{
    CProfileStore::SetCurrent(nullptr);
}

void TempProfile::reopen()
{
    const QString path = m_store->FilePath();
    // Withdrawn first, so the current store never points at a destroyed object.
    CProfileStore::SetCurrent(nullptr);
    m_store.reset();
    m_store = std::make_unique<CProfileStore>(path);
    CProfileStore::SetCurrent(m_store.get());
}
