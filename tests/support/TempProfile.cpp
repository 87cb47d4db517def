#include "TempProfile.h"

TempProfile::TempProfile()
    : m_store(std::make_unique<CProfileStore>(m_dir.filePath(QStringLiteral("profile.conf"))))
{
    CProfileStore::setCurrent(m_store.get());
}

TempProfile::~TempProfile()
{
    CProfileStore::setCurrent(nullptr);
}

void TempProfile::reopen()
{
    const QString path = m_store->filePath();
    CProfileStore::setCurrent(nullptr);
    m_store.reset();
    m_store = std::make_unique<CProfileStore>(path);
    CProfileStore::setCurrent(m_store.get());
}
