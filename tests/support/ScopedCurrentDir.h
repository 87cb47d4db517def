#pragma once

#include <QDir>
#include <QString>

// Makes `path` the process's working folder for the lifetime of the
// object, as a program started from a terminal there has it, and puts the
// old one back. A build must never write into it unasked.
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const QString& path)
        : m_old(QDir::currentPath())
    {
        m_changed = QDir::setCurrent(path);
    }
    ~ScopedCurrentDir() { QDir::setCurrent(m_old); }

    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

    bool changed() const { return m_changed; }

private:
    QString m_old;
    bool m_changed = false;
};
