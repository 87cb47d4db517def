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

    // Save and Load look at the file through the door and wait for it: not
    // on the window's thread, which runs a CPDFSettingsFileJob instead.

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
    // The same, read on the calling thread however long its disk takes: a
    // job's worker.
    static bool ReadHere(const QString& path, QMap<QString, QVariant>& values, QString* reason = nullptr);

    // What a project file of the store keeps, by path below "Settings"
    // (memory only).
    static QMap<QString, QVariant> Values(const CProfileStore& store);
    // The file's text for `settings` (as Values gives them); false, with
    // `reason`, when it cannot be made.
    static bool Text(const QMap<QString, QVariant>& settings, QByteArray& text, QString& reason);
    // Puts what Read gave in the store's "Settings" subtree, in place of
    // what it held.
    static void Replace(CProfileStore& store, const QMap<QString, QVariant>& values);
    // Why a file on a disk that does not answer was not read or written.
    static QString NoAnswerReason();

    // Whether a path below "Settings" names a value the settings pages
    // keep ("GeneralSettings/GeneralSettings_BuildMode").
    static bool IsKnownValue(const QString& path);

    // The digest a file carries of its values (paths below "Settings").
    static QByteArray Digest(const QMap<QString, QVariant>& values);

private:
    struct FileRead {
        CProfileStore::ReadResult result{};
        QMap<QString, QVariant> all;
        QString why;
        QByteArray raw;
    };
    static FileRead ReadFile(const QString& path);
    static bool Accept(const FileRead& read, QMap<QString, QVariant>& values, QString* reason);
    static bool Check(const QMap<QString, QVariant>& all, const QByteArray& raw, QString& reason);
};
