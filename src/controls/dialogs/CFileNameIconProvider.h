#pragma once

#include "platform/CFileTypeTable.h"

#include <QFileIconProvider>

#include <optional>

// Icons and type names for the file dialogs, chosen by a file's name and
// what a stat says (folder, drive, file): a file is never opened. Qt's own
// provider reads the start of every file a dialog lists that its name does
// not type, on the GUI thread, and a read that never returns (a stalled
// network mount, /proc/kmsg) stopped the program for good.
class CFileNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // The icon of a listed entry, from its name and whether it is a
    // folder alone: nothing is asked of the disk. A file's is null while
    // the program's type table is unread. Safe on the GUI thread.
    static QIcon IconOfEntry(const QString& name, bool folder);
    // A file's icon while its type is not known: the plain file's.
    static QIcon PlainFileIcon();

    // The type a file name stands for (the first when several match), the
    // generic type when none does, from the program's type table
    // (CFileTypes); none while it is unread. Never waits; any thread.
    static std::optional<CFileTypeTable::Type> TypeOfName(const QString& fileName);
    // The desktop theme's icon of a type, `fallback` when it has none.
    static QIcon IconOfType(const CFileTypeTable::Type& type, const QIcon& fallback);
};
