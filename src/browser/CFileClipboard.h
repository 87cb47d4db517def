#pragma once

#include <QStringList>

class QMimeData;

// Files on the clipboard in the forms other desktop programs read and
// write: a URI list, the GNOME form ("copy" or "cut" and the URIs) and the
// KDE cut marker.
class CFileClipboard
{
public:
    static QMimeData* MakeMimeData(const QStringList& paths, bool cut);
    // The local files the data names, and whether they were cut; false when it names none.
    static bool Read(const QMimeData* data, QStringList& paths, bool& cut);

    // The application's clipboard.
    static void Put(const QStringList& paths, bool cut);
    static bool Get(QStringList& paths, bool& cut);
};
