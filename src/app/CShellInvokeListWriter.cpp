#include "CShellInvokeListWriter.h"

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

bool holdsLineBreak(const QString& path)
{
    return path.contains(u'\r') || path.contains(u'\n') || path.contains(QChar(0));
}

} // namespace

QByteArray CShellInvokeListWriter::Compose(Mode mode, const QStringList& absolutePaths, QStringList* refused)
{
    QStringList paths;
    for (const QString& path : absolutePaths) {
        if (holdsLineBreak(path)) {
            if (refused)
                refused->append(path);
        } else {
            paths.append(QDir::cleanPath(path));
        }
    }
    const QString folder = paths.isEmpty() ? QString() : QFileInfo(paths.first()).path();
    QString folderName = QDir(folder).dirName();
    if (folderName.isEmpty() || folder == QStringLiteral("/"))
        folderName = QStringLiteral("Untitled");

    QByteArray out;
    appendLine(out, Format::kBuildingModeTag);
    appendLine(out, mode == Mode::AllToOne ? Format::kAllToOneValue : Format::kOneToOneValue);
    appendLine(out, Format::kCurrentFolderTag);
    appendLine(out, QFile::encodeName(folder));
    appendLine(out, Format::kDestinationTag);
    appendLine(out, QFile::encodeName(folderName + QStringLiteral(".pdf")));
    appendLine(out, Format::kSelectedFilesTag);
    const QDir base(folder);
    for (const QString& path : std::as_const(paths))
        appendLine(out, QFile::encodeName(base.relativeFilePath(path)));
    return out;
}

QString CShellInvokeListWriter::WriteTemporary(const QString& folder, const QByteArray& contents, QString& error)
{
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("velmora-list-XXXXXX.txt")));
    file.setAutoRemove(false);
    // QTemporaryFile creates the file for its owner only.
    if (!file.open()) {
        error = file.errorString();
        return {};
    }
    if (file.write(contents) != contents.size() || !file.flush()) {
        error = file.errorString();
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}
