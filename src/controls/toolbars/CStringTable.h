#pragma once

#include <QString>

// The program's string table: texts by identifier, as the commands'
// status-bar text and label, separated by a line feed
// ("Build selected files to PDF\nBuild"). GUI thread only.
class CStringTable
{
public:
    static void Set(int id, const QString& text);
    static void Remove(int id);
    // Empty when the identifier has no text.
    static QString Get(int id);
    // The part-th piece of the text split at line feeds; empty when the
    // text has fewer pieces.
    static QString Part(int id, int part);
};
