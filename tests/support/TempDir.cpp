/*
 * Wraps QTemporaryDir so that tests can name files relative to a throwaway folder. Writing, making
 * folders and listing resolve their names through filePath().
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TempDir::TempDir()
    : TempDir(QDir::tempPath())
{
}

// QTemporaryDir replaces the XXXXXX with random characters, so tests running side by side get
// separate folders.
TempDir::TempDir(const QString& base)
    : m_dir(base + QStringLiteral("/velmora-test-XXXXXX"))
{
    EXPECT_TRUE(m_dir.isValid()) << base.toStdString();
}

QString TempDir::path() const
{
    return m_dir.path();
}

QString TempDir::filePath(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TempDir::writeFile(const QString& relative, const QByteArray& data) const
{
    const QString path = filePath(relative);
    // QFile doesn't create missing folders, so they are made before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
    return path;
}

QString TempDir::makeDir(const QString& relative) const
{
    const QString path = filePath(relative);
    QDir().mkpath(path);
    return path;
}

QStringList TempDir::fileNames(const QString& relative) const
{
    QDir dir(relative.isEmpty() ? path() : filePath(relative));
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
