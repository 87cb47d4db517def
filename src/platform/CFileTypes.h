#pragma once

#include "platform/CFileTypeTable.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// The program's one table of file types, read once on a worker of its own
// at normal priority: first the type folders outside the home folder
// (XDG_DATA_DIRS), then those in it (XDG_DATA_HOME), these through the
// disk door, so a home disk that does not answer costs its types alone.
// Nobody ever waits for it: an ask before a read has ended is answered
// "not known yet", and `arrived` tells when to ask again. Reads no type
// database of the toolkit's, which looks at the home folder's types again
// now and then, on the thread that asks.
class CFileTypes : public QObject
{
    Q_OBJECT

public:
    // `systemFolders` are read directly, then `homeFolders` through the
    // door; each list by priority, the home folders winning.
    CFileTypes(const QStringList& systemFolders, const QStringList& homeFolders);
    ~CFileTypes() override;

    // The process's table, of the environment's folders. Never destroyed:
    // a read may still be running as the program ends, and touches only
    // what it shares with this. Its read starts on the first ask.
    static CFileTypes& Instance();
    // The process table as read so far; null while the folders outside
    // home are being read. Never waits; any thread.
    static std::shared_ptr<const CFileTypeTable> Table();
    // What the process table says of a file's name; none while unread.
    static std::optional<CFileTypeTable::Type> TypeOfFileName(const QString& fileName);

    // Starts the read, once; returns at once. Any thread.
    void Start();
    // The table as read so far; null before the first part arrived.
    std::shared_ptr<const CFileTypeTable> Current() const;

    // The type folders of the environment: outside home, then home's own.
    static QStringList SystemFolders();
    static QStringList HomeFolders();

signals:
    // The table grew (the folders outside home read, then those in it).
    // `replaced`: a table asked before is replaced, and what it typed may
    // be typed otherwise now. Delivered on this object's thread.
    void arrived(bool replaced);

private:
    struct State;
    std::shared_ptr<State> m_state;
    bool m_process = false; // the process's table
};
