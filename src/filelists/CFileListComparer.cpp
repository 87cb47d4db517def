#include "CFileListComparer.h"

#include "CFileListCells.h"
#include "ShellNamespace.h"

#include <QCollator>

namespace {

template <typename T>
int sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isFolder(const DragDropFileItem& item)
{
    return item.Attributes & ShellAttributes::kFolder;
}

} // namespace

CFileListComparer::CFileListComparer(FileListColumn column, bool ascending, bool computer)
    : m_column(column)
    , m_ascending(ascending)
    , m_computer(computer)
{
}

int CFileListComparer::CompareText(const QString& a, const QString& b)
{
    // One collator per thread: a collator is not safe to share.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator.compare(a, b);
}

int CFileListComparer::PageCountKey(const QString& text)
{
    if (text == QLatin1String("*"))
        return -1;
    if (text == QLatin1String("-"))
        return -2;
    if (text.isEmpty())
        return -3;
    return text.toInt();
}

int CFileListComparer::compareKeys(const DragDropFileItem& a, const DragDropFileItem& b) const
{
    switch (m_column) {
    case FileListColumn::Name:
        return CompareText(m_computer ? a.FullPath : a.FileName, m_computer ? b.FullPath : b.FileName);
    case FileListColumn::Size: return sign(a.Size, b.Size);
    case FileListColumn::Type: return CompareText(a.TypeName, b.TypeName);
    case FileListColumn::LastModified: return sign(a.LastWriteTime, b.LastWriteTime);
    case FileListColumn::Rotation: return sign(a.RotationText.toInt(), b.RotationText.toInt());
    case FileListColumn::Location:
        return CompareText(CFileListCells::FolderOfPath(a.FullPath), CFileListCells::FolderOfPath(b.FullPath));
    case FileListColumn::PdfPages: return sign(PageCountKey(a.PageCountText), PageCountKey(b.PageCountText));
    case FileListColumn::PdfSecurity: return CompareText(a.SecurityText, b.SecurityText);
    case FileListColumn::PdfTitle: return CompareText(a.Title, b.Title);
    case FileListColumn::PdfAuthor: return CompareText(a.Author, b.Author);
    case FileListColumn::PdfSubject: return CompareText(a.Subject, b.Subject);
    case FileListColumn::PdfKeywords: return CompareText(a.Keywords, b.Keywords);
    }
    return 0;
}

bool CFileListComparer::tieBreak(const DragDropFileItem& a, const DragDropFileItem& b) const
{
    switch (m_column) {
    case FileListColumn::Name: return a.Size < b.Size;
    case FileListColumn::Size:
    case FileListColumn::Type:
    case FileListColumn::LastModified:
    case FileListColumn::Rotation:
        if (m_computer)
            return CompareText(a.FullPath, b.FullPath) < 0;
        break;
    default: break;
    }
    return CompareText(a.FileName, b.FileName) < 0;
}

bool CFileListComparer::operator()(const DragDropFileItem& a, const DragDropFileItem& b) const
{
    const bool volumesByRoot = m_computer && m_column == FileListColumn::Name;
    if (!volumesByRoot && isFolder(a) != isFolder(b))
        return isFolder(a);
    const int order = compareKeys(a, b);
    if (order != 0)
        return (order < 0) == m_ascending;
    return tieBreak(a, b);
}
