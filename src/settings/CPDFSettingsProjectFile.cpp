#include "CPDFSettingsProjectFile.h"

#include "CAtomicFileWriter.h"
#include "CProfileStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kMarker = QStringLiteral("VelmoraProjectFile");
const QString kFormatKey = QStringLiteral("VelmoraProjectFile/Format");
const QString kDigestKey = QStringLiteral("VelmoraProjectFile/Digest");
const QString kFormat = QStringLiteral("Velmora PDF settings 1");

} // namespace

QMap<QString, QVariant> CPDFSettingsProjectFile::GroupValues(QSettings& file, const QString& group)
{
    QMap<QString, QVariant> values;
    file.beginGroup(group);
    for (const QString& name : file.allKeys())
        values.insert(name, file.value(name));
    file.endGroup();
    return values;
}

QByteArray CPDFSettingsProjectFile::Digest(const QMap<QString, QVariant>& values)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const bool binary = it.value().typeId() == QMetaType::QByteArray;
        hash.addData(it.key().toUtf8());
        hash.addData(binary ? QByteArrayView("\0b\0", 3) : QByteArrayView("\0t\0", 3));
        const QByteArray bytes = binary ? it.value().toByteArray() : it.value().toString().toUtf8();
        hash.addData(QByteArray::number(bytes.size()));
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

bool CPDFSettingsProjectFile::Save(const CProfileStore& store, const QString& path)
{
    // The INI text is made by the same writer as the profile's, in a
    // private folder; the project file itself gets it whole or not at all.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString draft = scratch.filePath(QStringLiteral("settings.vmp"));
    {
        QSettings file(draft, QSettings::IniFormat);
        const QMap<QString, QVariant> values = store.ValuesBelow(kSettings);
        file.beginGroup(kSettings);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
        file.endGroup();
        file.sync();
        if (file.status() != QSettings::NoError)
            return false;
    }
    {
        // The digest covers the values as a reader will see them.
        QSettings file(draft, QSettings::IniFormat);
        file.setValue(kFormatKey, kFormat);
        file.setValue(kDigestKey, QString::fromLatin1(Digest(GroupValues(file, kSettings))));
        file.sync();
        if (file.status() != QSettings::NoError)
            return false;
    }
    QFile text(draft);
    if (!text.open(QIODevice::ReadOnly))
        return false;
    return CAtomicFileWriter::writeWhole(path, text.readAll());
}

bool CPDFSettingsProjectFile::Read(const QString& path, QMap<QString, QVariant>& values)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize)
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;
    if (!file.childKeys().isEmpty() || file.childGroups() != QStringList({kSettings, kMarker}))
        return false;
    if (file.value(kFormatKey).toString() != kFormat || GroupValues(file, kMarker).size() != 2)
        return false;
    QMap<QString, QVariant> read = GroupValues(file, kSettings);
    if (file.value(kDigestKey).toString().toLatin1() != Digest(read))
        return false;
    values = std::move(read);
    return true;
}

bool CPDFSettingsProjectFile::Load(CProfileStore& store, const QString& path)
{
    QMap<QString, QVariant> values;
    if (!Read(path, values))
        return false;
    store.ReplaceValuesBelow(kSettings, values);
    return store.Flush();
}
