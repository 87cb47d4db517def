/*
 * Derives what a file list displays from one record and a column: the text, its alignment and a
 * starting width. Nothing is cached, so a changed record gives its new text at the next request.
 */
#include "filelists/CFileListCells.h"

#include "platform/LocalFileName.h"
#include "platform/ShellFormat.h"
#include "platform/ShellNamespace.h"

#include <QLocale>

#include <algorithm>

// The date follows the default locale's short form, while the time is fixed to 24 hours: five past
// two in the afternoon reads "14:05:00". An invalid time gives an empty text.
QString CFileListCells::ModifiedText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + local.time().toString(QStringLiteral("HH:mm:ss"));
}

int CFileListCells::StartWidth(FileListColumn column, int width, const QFontMetrics& metrics)
{
    if (column != FileListColumn::LastModified)
        return width;
    // A day and hour with the widest digits the user's form can show.
    const QDateTime widest(QDate(2028, 12, 28), QTime(20, 28, 28));
    const int padding = 2 * metrics.averageCharWidth() + 8;
    // The larger of the two wins, so a width that already fits the text is kept.
    return std::max(width, metrics.horizontalAdvance(ModifiedText(widest)) + padding);
}

// Cuts at the last slash: "/a/b.pdf" gives "/a", "/b.pdf" gives "/", and "b.pdf" gives an empty
// text.
QString CFileListCells::FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString CFileListCells::CellText(const DragDropFileItem& item, FileListColumn column, bool volumes)
{
    switch (column) {
    case FileListColumn::Name: return LocalFileName::Display(item.FileName);
    case FileListColumn::Size:
        // Folders and ".." hold 0 and show "0 bytes" like an empty file; a
        // volume's record holds its capacity, none while it has not answered.
        if ((volumes && item.Size == 0) || (item.Attributes & ShellAttributes::kOffline))
            return {};
        return ShellFormat::ByteSize(item.Size);
    case FileListColumn::Type: return item.TypeName;
    case FileListColumn::LastModified:
        // The test on the first character covers ".." and also names such as ".profile".
        if (volumes || item.FileName.startsWith(QLatin1Char('.')) || (item.Attributes & ShellAttributes::kOffline))
            return {};
        return ModifiedText(item.LastWriteTime);
    case FileListColumn::Rotation: return item.RotationText;
    case FileListColumn::Location: return LocalFileName::Display(FolderOfPath(item.FullPath));
    case FileListColumn::PdfPages: return item.PageCountText;
    case FileListColumn::PdfSecurity: return item.SecurityText;
    case FileListColumn::PdfTitle: return item.Title;
    case FileListColumn::PdfAuthor: return item.Author;
    case FileListColumn::PdfSubject: return item.Subject;
    case FileListColumn::PdfKeywords: return item.Keywords;
    }
    return {};
}

Qt::Alignment CFileListCells::Alignment(FileListColumn column)
{
    // Right alignment lines up the digits of the columns that hold numbers.
    switch (column) {
    case FileListColumn::Size:
    case FileListColumn::Rotation:
    case FileListColumn::PdfPages: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
