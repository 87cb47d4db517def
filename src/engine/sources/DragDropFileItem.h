#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One file of a file list, a tool page or a build. The engine reads the
// full path, the file name, the size and the rotation text; the lists fill
// the rest for their columns.
struct DragDropFileItem {
    QString FullPath;
    QString FileName; // name with extension, without folder
    QString TypeName;
    quint64 Size = 0;
    quint32 Attributes = 0;
    int IconIndex = -1;
    QDateTime LastWriteTime;
    QString RotationText = QStringLiteral("0"); // "0", "90", "180" or "270"
    QString Title;
    QString Author;
    QString Subject;
    QString Keywords;
    QString PageCountText;
    QString SecurityText;
};
