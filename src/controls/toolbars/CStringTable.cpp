/*
 * Keeps the texts in one function-local hash that is built on first use, so a call made while
 * other statics are still being initialised finds a constructed table.
 */
#include "controls/toolbars/CStringTable.h"

#include <QHash>
#include <QStringList>

namespace {
QHash<int, QString>& table()
{
    static QHash<int, QString> strings;
    return strings;
}
} // namespace

void CStringTable::Set(int id, const QString& text)
{
    table().insert(id, text);
}
void CStringTable::Remove(int id)
{
    table().remove(id);
}
QString CStringTable::Get(int id)
{
    return table().value(id);
}

QString CStringTable::Part(int id, int part)
{
    const QStringList parts = Get(id).split(QLatin1Char('\n'));
    return part >= 0 && part < parts.size() ? parts[part] : QString();
}
