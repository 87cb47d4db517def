#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the list file for a build started from a file-manager menu: the
// first file's folder, the names relative to it (names in other folders
// whole), and "<folder name>.pdf" as the destination of an "All to One"
// build, in the second version of ShellInvokeListFormat, which holds any
// name. The reader is CShellInvokeBuildingDialog.
class CShellInvokeListWriter
{
public:
    enum class Mode { OneToOne, AllToOne };

    // The file's bytes for absolute paths (LocalFileName texts).
    static QByteArray Compose(Mode mode, const QStringList& absolutePaths);

    // Writes the list into a new file only the user can read, in
    // `folder`; returns its path, or an empty text with `error` set.
    static QString WriteTemporary(const QString& folder, const QByteArray& contents, QString& error);
};
