#pragma once

#include "DragDropFileItem.h"

#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

// Type names and icons of records, from the type database by name (the
// file is not read) and the icon provider, one icon per type kept as an
// index. GUI thread only: the records are filled the first time a row is
// drawn or sorted by type.
class CShellIcons
{
public:
    static CShellIcons& Instance();

    // Fills the type name and icon index of a record that has none yet.
    void Fetch(DragDropFileItem& item, bool isVolume = false);
    QIcon Icon(int index) const;

private:
    int iconIndex(const QString& key, const QIcon& icon);

    QHash<QString, int> m_indexByType;
    std::vector<QIcon> m_icons;
};
