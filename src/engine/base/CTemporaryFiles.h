#pragma once

#include <QFile>
#include <QStringList>

// Files a job made for itself (converted TIFF copies), removed together
// when their reader is done with them, and in every ending when the
// holder goes away.
class CTemporaryFiles
{
public:
    CTemporaryFiles() = default;
    ~CTemporaryFiles() { RemoveAll(); }
    CTemporaryFiles(const CTemporaryFiles&) = delete;
    CTemporaryFiles& operator=(const CTemporaryFiles&) = delete;

    void Add(const QString& path)
    {
        if (!path.isEmpty())
            m_paths.append(path);
    }
    void RemoveAll()
    {
        for (const QString& path : std::as_const(m_paths))
            QFile::remove(path);
        m_paths.clear();
    }
    // Hands the files over to `other`, which removes them from then on.
    void MoveTo(CTemporaryFiles& other)
    {
        other.m_paths.append(m_paths);
        m_paths.clear();
    }

private:
    QStringList m_paths;
};
