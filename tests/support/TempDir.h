#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder tree that lives as long as the object.
class TempDir
{
public:
    TempDir();
    // One made in `base` instead of the temporary folder.
    explicit TempDir(const QString& base);

    QString path() const;
    // The absolute path of `relative` inside the folder.
    QString filePath(const QString& relative) const;
    // Writes a file (creating its folders) and returns its path.
    QString writeFile(const QString& relative, const QByteArray& data) const;
    QString makeDir(const QString& relative) const;
    // Names of the files directly in the folder (or in `relative`), sorted.
    QStringList fileNames(const QString& relative = QString()) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readFileBytes(const QString& path);
