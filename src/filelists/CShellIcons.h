#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

// Type names and icons of records, from the type database by name (the
// file is not read) and the icon provider, one icon per type kept as an
// index. GUI thread only, but TypeName: the records are filled the first
// time a row is drawn.
class CShellIcons
{
public:
    static CShellIcons& Instance();

    // The type name a record gets, found by its name alone: never opens or
    // looks at the file, so it is safe for any name. Safe on any thread.
    static QString TypeName(const QString& fileName, bool folder, bool volume = false);

    // Fills the type name and icon index of a record that has none yet.
    void Fetch(DragDropFileItem& item, bool isVolume = false);
    QIcon Icon(int index) const;

private:
    int iconIndex(const QString& key, const QIcon& icon);

    QHash<QString, int> m_indexByType;
    std::vector<QIcon> m_icons;
};
