#include "CFileListCells.h"

#include <QLocale>

#include <algorithm>

QString CFileListCells::SizeText(quint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    // Hundredths of the unit, kept in integers so that nothing rounds up.
    quint64 scaled = bytes;
    while (scaled >= 1024 * 1024 && unit < 5) {
        scaled /= 1024;
        ++unit;
    }
    const quint64 hundredths = scaled * 100 / 1024;
    const quint64 whole = hundredths / 100;
    QString number;
    if (whole >= 100)
        number = QString::number(whole);
    else if (whole >= 10)
        number = QStringLiteral("%1.%2").arg(whole).arg(hundredths % 100 / 10);
    else
        number = QStringLiteral("%1.%2").arg(whole).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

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
    return std::max(width, metrics.horizontalAdvance(ModifiedText(widest)) + padding);
}

QString CFileListCells::FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString CFileListCells::CellText(const DragDropFileItem& item, FileListColumn column, bool showTime)
{
    switch (column) {
    case FileListColumn::Name: return item.FileName;
    case FileListColumn::Size: return SizeText(item.Size);
    case FileListColumn::Type: return item.TypeName;
    case FileListColumn::LastModified:
        if (!showTime || item.FileName.startsWith(QLatin1Char('.')))
            return {};
        return ModifiedText(item.LastWriteTime);
    case FileListColumn::Rotation: return item.RotationText;
    case FileListColumn::Location: return FolderOfPath(item.FullPath);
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
    switch (column) {
    case FileListColumn::Size:
    case FileListColumn::Rotation:
    case FileListColumn::PdfPages: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
