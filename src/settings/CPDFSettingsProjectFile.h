#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class CProfileStore;

// A settings project file (*.vmp): the profile's "Settings" subtree in
// the profile's own INI format, with a marker group that names the format
// and carries a digest of every value, so that a file which is damaged,
// cut short or of another kind is refused whole.
class CPDFSettingsProjectFile
{
public:
    // Larger files are refused unread.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    // Writes the store's "Settings" subtree to `path` through a temporary
    // file in its folder. False on any failure; an existing file is then
    // left as it was and no temporary file remains.
    static bool Save(const CProfileStore& store, const QString& path);
    // Reads and checks the whole file first; only a sound file replaces
    // the store's "Settings" subtree. False leaves the store untouched.
    static bool Load(CProfileStore& store, const QString& path);

    // The values of a sound project file, by their path below "Settings";
    // false for anything else.
    static bool Read(const QString& path, QMap<QString, QVariant>& values);

private:
    static QByteArray Digest(const QMap<QString, QVariant>& values);
    static QMap<QString, QVariant> GroupValues(class QSettings& file, const QString& group);
};
