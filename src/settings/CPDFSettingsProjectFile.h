#pragma once

#include "platform/CProfileStore.h"

#include <QMap>
#include <QString>
#include <QVariant>

// A settings project file (*.vmp): the profile's "Settings" subtree in
// the profile's own INI format, with a marker group that names the format
// and carries a digest of every value, so that a file which is damaged,
// cut short or of another kind is refused whole. Only the values the
// settings pages keep are written and read: anything else in the profile
// or in a file is left out.
class CPDFSettingsProjectFile
{
public:
    // Larger files are refused unread.
    static constexpr qint64 kMaxFileSize = CProfileStore::kMaxFileSize;

    // Writes the store's "Settings" subtree to `path` through a temporary
    // file in its folder. False on any failure, with `reason`; an existing
    // file is then left as it was and no temporary file remains.
    static bool Save(const CProfileStore& store, const QString& path, QString* reason = nullptr);
    // Reads and checks the whole file first; only a sound file replaces
    // the store's "Settings" subtree (in memory: the profile file is
    // written when the store is flushed). False, with `reason`, leaves the
    // store untouched.
    static bool Load(CProfileStore& store, const QString& path, QString* reason = nullptr);

    // The values of a sound project file, by their path below "Settings";
    // false, with `reason` (naming the line, value name and value where
    // one is at fault), for anything else.
    static bool Read(const QString& path, QMap<QString, QVariant>& values, QString* reason = nullptr);

    // Whether a path below "Settings" names a value the settings pages
    // keep ("GeneralSettings/GeneralSettings_BuildMode").
    static bool IsKnownValue(const QString& path);

    // The digest a file carries of its values (paths below "Settings").
    static QByteArray Digest(const QMap<QString, QVariant>& values);

private:
    static bool Check(const QMap<QString, QVariant>& all, const QByteArray& raw, QString& reason);
};
