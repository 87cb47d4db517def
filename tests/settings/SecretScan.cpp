#include "SecretScan.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QList<QByteArray> encodings(const QString& secret)
{
    QList<QByteArray> forms{secret.toUtf8()};
    QByteArray little;
    QByteArray big;
    for (const QChar c : secret) {
        little.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    forms << little << big;
    if (secret.toLatin1() != forms.first())
        forms << secret.toLatin1();
    return forms;
}

bool holds(const QString& path, const QList<QByteArray>& needles)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& needle : needles) {
        if (!needle.isEmpty() && bytes.contains(needle))
            return true;
    }
    return false;
}

} // namespace

QStringList FilesHoldingSecrets(const QStringList& roots, const QStringList& secrets)
{
    QList<QByteArray> needles;
    for (const QString& secret : secrets)
        needles << encodings(secret);
    QStringList found;
    for (const QString& root : roots) {
        if (QFileInfo(root).isFile()) {
            if (holds(root, needles))
                found << root;
            continue;
        }
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (holds(path, needles))
                found << path;
        }
    }
    return found;
}
