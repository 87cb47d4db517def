#pragma once

#include "platform/CUserFolders.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The places a file dialog's side bar offers beyond the root and home
// folders: Desktop and Documents where they exist, the user's bookmarks
// (the GTK bookmarks file, which other file choosers share), and the
// mounted volumes a user picks (removable sticks, discs, network shares),
// taken from the mount table without touching them. FindPlaces looks at
// the disk through the door (CBoundedPathQuery), each path where it lies,
// and waits for the answers: call it on a worker, with the user's folders
// read. What lies on a disk that does not answer is not offered.
class CFileDialogSideBar
{
public:
    struct Place {
        QString name;
        QString path;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // In the order shown; none twice, none the home folder or the root.
    static QList<Place> FindPlaces(const QString& home, const CUserFolders::Table& folders);
    // The local folders of a bookmarks file ("file:///path Label" a line),
    // named by their label, else by their last name.
    static QList<Place> ParseBookmarks(const QByteArray& bookmarks);
};
