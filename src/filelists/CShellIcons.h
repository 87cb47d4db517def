#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

// Type names and icons of records, from the program's type table by name
// (the file is not read) and the icon provider, one icon per type kept as
// an index. GUI thread only, but TypeName: the records are filled the first
// time a row is drawn. While the table is unread a file gets neither: the
// models draw its row again when the table arrives (CFileTypes::arrived).
class CShellIcons
{
public:
    static CShellIcons& Instance();

    // The type name a record gets, found by its name alone: never opens or
    // looks at the file, so it is safe for any name; empty for a file
    // while the type table is unread. Never waits; any thread.
    static QString TypeName(const QString& fileName, bool folder, bool volume = false);

    // Fills the type name and icon index of a record that has none yet;
    // leaves a file's unfilled while the type table is unread.
    void Fetch(DragDropFileItem& item, bool isVolume = false);
    // Lets a record's type and icon be fetched again (the table grew).
    static void Forget(DragDropFileItem& item);
    QIcon Icon(int index) const;

private:
    int iconIndex(const QString& key, const QIcon& icon);

    QHash<QString, int> m_indexByType;
    std::vector<QIcon> m_icons;
};
