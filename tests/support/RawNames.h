#pragma once

#include "PdfCheck.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

// Files whose names are not valid UTF-8, which Qt's own file classes and
// QProcess cannot name: they are made, checked and passed on by their bytes.
namespace RawNames {

// The program's text for `folder` + "/" + the bytes of `name`.
QString join(const QString& folder, const QByteArray& name);
// Renames a file made under an ASCII name to `target` (a program text).
bool moveTo(const QString& from, const QString& target);
bool exists(const QString& path);
// A hard link under an ASCII name in `folder`, for the tools that check a
// PDF (they take names through QProcess); empty on failure.
QString asciiAlias(const QString& path, const QString& folder, const QString& aliasName);
// The pages of a PDF at any name, counted by poppler after qpdf's check
// (a failed check fails the test); -1 when no alias can be made in
// `scratchFolder`.
int checkedPageCount(const QString& pdf, const QString& scratchFolder);
// The names in a folder, as program texts, sorted.
QStringList entries(const QString& folder);

// Runs `program` with arguments passed as bytes; waits at most `seconds`
// (then kills it and gives exit code -1).
PdfCheck::ToolResult run(const QString& program, const QList<QByteArray>& arguments,
                         const QProcessEnvironment& environment, const QString& workingDir = {}, int seconds = 120);

// Empties a folder by its entries' bytes when it goes (Qt's removal, and so
// TempDir's, cannot name them). Declare it after the TempDir it sweeps.
class Sweeper
{
public:
    explicit Sweeper(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~Sweeper();
    Sweeper(const Sweeper&) = delete;
    Sweeper& operator=(const Sweeper&) = delete;

private:
    QString m_folder;
};

} // namespace RawNames
