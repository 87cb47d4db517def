#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes the list file for a build started from a file-manager menu: the
// first file's folder, the names relative to it, and "<folder name>.pdf"
// as the destination of an "All to One" build. The reader is
// CShellInvokeBuildingDialog; both use ShellInvokeListFormat.
class CShellInvokeListWriter
{
public:
    enum class Mode { OneToOne, AllToOne };

    // The file's bytes for absolute paths. A name holding a line break
    // cannot be written in the format; such files are left out and named
    // in `refused`.
    static QByteArray Compose(Mode mode, const QStringList& absolutePaths, QStringList* refused = nullptr);

    // Writes the list into a new file only the user can read, in
    // `folder`; returns its path, or an empty text with `error` set.
    static QString WriteTemporary(const QString& folder, const QByteArray& contents, QString& error);
};
