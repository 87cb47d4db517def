/*
 * Builds the list file's bytes in memory and stores them in a new file. Compose derives the folder
 * and the destination name from the first path alone, and passes each name and path through
 * EscapeLine so that it stays on one line. WriteTemporary takes the bytes as they are.
 */
#include "CShellInvokeListWriter.h"

#include "LocalFileName.h"
#include "ShellInvokeListFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace Format = ShellInvokeListFormat;

namespace {

void appendLine(QByteArray& out, const QByteArray& line)
{
    out += line;
    out += Format::kLineEnd;
}

void appendName(QByteArray& out, const QString& name)
{
    appendLine(out, Format::EscapeLine(LocalFileName::Encode(name)));
}

// A file in the root, such as "/a.pdf", gives "/" and not an empty text; so does a path without a
// slash.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

QByteArray CShellInvokeListWriter::Compose(Mode mode, const QStringList& absolutePaths)
{
    // The paths stay as given: a lexical clean-up of ".." could name
    // another file than the one the file manager meant.
    const QStringList& paths = absolutePaths;
    const QString folder = paths.isEmpty() ? QString() : folderOf(paths.first());
    QString folderName = folder.section(u'/', -1);
    // The root folder and an empty list both leave no name here, so the destination becomes
    // "Untitled.pdf".
    if (folderName.isEmpty())
        folderName = QStringLiteral("Untitled");

    QByteArray out;
    appendLine(out, Format::kVersion2);
    appendLine(out, Format::kBuildingModeTag);
    appendLine(out, mode == Mode::AllToOne ? Format::kAllToOneValue : Format::kOneToOneValue);
    appendLine(out, Format::kCurrentFolderTag);
    appendName(out, folder);
    appendLine(out, Format::kDestinationTag);
    appendName(out, folderName + QStringLiteral(".pdf"));
    appendLine(out, Format::kSelectedFilesTag);
    // The closing slash keeps "/home/u2/b.pdf" from passing as a file in "/home/u". The root
    // already ends in one and must not get a second.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& path : std::as_const(paths))
        appendName(out, path.startsWith(prefix) ? path.mid(prefix.size()) : path);
    return out;
}

QString CShellInvokeListWriter::WriteTemporary(const QString& folder, const QByteArray& contents, QString& error)
{
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("velmora-list-XXXXXX.txt")));
    // The file has to outlive this object, so the failure path below must remove it itself.
    file.setAutoRemove(false);
    // QTemporaryFile creates the file for its owner only.
    if (!file.open()) {
        error = file.errorString();
        return {};
    }
    // The flush brings out errors, such as a full disk, that a buffered write alone would not
    // report.
    if (file.write(contents) != contents.size() || !file.flush()) {
        error = file.errorString();
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}
