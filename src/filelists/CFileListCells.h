#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "filelists/FileListColumn.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QString>

// The texts of a file list's cells, produced from the record on request.
class CFileListCells
{
public:
    // The local date and time, in the user's short date form and the time with seconds.
    static QString ModifiedText(const QDateTime& time);
    // The folder part of a path.
    static QString FolderOfPath(const QString& path);

    // The record's text in a column. A folder's size shows as "0 bytes", a
    // volume's as its capacity; the modified time is left out for a dot name
    // and when the records are the computer's `volumes`; the type name is
    // whatever the record holds.
    static QString CellText(const DragDropFileItem& item, FileListColumn column, bool volumes = false);
    static Qt::Alignment Alignment(FileListColumn column);
    // A column's starting width: `width`, widened for the modified column
    // until a date and time in the user's form fits in `metrics`' font.
    static int StartWidth(FileListColumn column, int width, const QFontMetrics& metrics);
};
