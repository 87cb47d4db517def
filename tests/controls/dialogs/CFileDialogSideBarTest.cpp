#include "controls/dialogs/CFileDialogSideBar.h"

#include "controls/dialogs/CStallSafeFileDialog.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CUserFolders.h"

#include "RawNames.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMutex>

#include <gtest/gtest.h>

#include <thread>

using Place = CFileDialogSideBar::Place;

// The bookmarks other file choosers keep: local folders by label or last
// name, percent-encoded bytes kept, other lines left out.
TEST(CFileDialogSideBarTest, BookmarksAreReadAsOtherChoosersWriteThem)
{
    const QByteArray file = "file:///home/ann/Scans%202026 Scans\n"
                            "file:///srv/share\n"
                            "file:///home/ann/caf%E9\n"
                            "sftp://host/folder Remote\n"
                            "\n"
                            "not a url\n";
    const QList<Place> places = CFileDialogSideBar::ParseBookmarks(file);
    const QList<Place> expected{
        {QStringLiteral("Scans"), QStringLiteral("/home/ann/Scans 2026")},
        {QStringLiteral("share"), QStringLiteral("/srv/share")},
        {RawNames::join(QString(), "caf\xe9").mid(1), RawNames::join(QStringLiteral("/home/ann"), "caf\xe9")}};
    ASSERT_EQ(places.size(), expected.size());
    for (qsizetype k = 0; k < places.size(); ++k) {
        EXPECT_EQ(places.at(k).name, expected.at(k).name) << k;
        EXPECT_EQ(places.at(k).path, expected.at(k).path) << k;
    }
}

namespace {

// A user's places: Desktop in "Desk", a bookmark "Marked", Documents
// named but not there; XDG_CONFIG_HOME names their configuration folder.
struct UsersPlaces {
    UsersPlaces()
    {
        dir.writeFile(QStringLiteral("config/gtk-3.0/bookmarks"), "file://" + marked.toUtf8() + " Marked\n");
        dir.writeFile(QStringLiteral("config/user-dirs.dirs"),
                      "XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\nXDG_DOCUMENTS_DIR=\""
                          + dir.filePath(QStringLiteral("no documents")).toUtf8() + "\"\n");
    }

    TempDir dir;
    QString desktop = dir.makeDir(QStringLiteral("Desk"));
    QString marked = dir.makeDir(QStringLiteral("marked"));
    QString config = dir.filePath(QStringLiteral("config"));
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.toUtf8()};
};

} // namespace

// The side bar offers Desktop and Documents where they exist and the
// user's bookmarks, found on a worker, after root and home.
TEST(CFileDialogSideBarTest, TheDialogsSideBarOffersTheUsersPlaces)
{
    const UsersPlaces user;
    const TempDir& dir = user.dir;
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.show();
    auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    const auto namesShown = [&] {
        QStringList names;
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            names << sidebar->model()->index(row, 0).data().toString();
        return names;
    };
    ASSERT_TRUE(UserInput::waitFor([&] { return namesShown().contains(QStringLiteral("Marked")); }))
        << namesShown().join(u',').toStdString();
    const QStringList names = namesShown();
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("/"), QDir::homePath().section(u'/', -1),
                                            QStringLiteral("Desktop"), QStringLiteral("Marked")}));
    EXPECT_FALSE(names.contains(QStringLiteral("Documents"))) << "a folder that is not there is offered";
}

// Fault guarded: the side bar's worker read the bookmarks, and looked at
// Desktop, outside the door: on a home folder that stopped answering it
// stayed stuck in the kernel, one thread more each time a chooser opened.
// Each is asked where it lies.
TEST(CFileDialogSideBarTest, ThePlacesAreLookedAtThroughTheDoor)
{
    const UsersPlaces user;
    QMutex mutex;
    QStringList asked;
    CBoundedPathQuery::SetLookWatchForTesting([&](const QString& path) {
        const QMutexLocker lock(&mutex);
        asked << path;
    });
    QList<Place> places;
    CUserFolders::Table folders;
    folders.desktop = user.desktop;
    folders.documents = user.dir.filePath(QStringLiteral("no documents"));
    std::thread worker([&] { places = CFileDialogSideBar::FindPlaces(user.dir.path(), folders); });
    worker.join();
    CBoundedPathQuery::SetLookWatchForTesting(nullptr);
    // Volumes may follow.
    EXPECT_EQ(places.mid(0, 2),
              (QList<Place>{{QStringLiteral("Desktop"), user.desktop}, {QStringLiteral("Marked"), user.marked}}));
    for (const QString& path : {user.desktop, user.config + QStringLiteral("/gtk-3.0/bookmarks")})
        EXPECT_TRUE(asked.contains(path)) << path.toStdString() << " was not asked through the door";
}

// "Look in" takes a typed folder; Enter there goes to it and closes nothing.
TEST(CFileDialogSideBarTest, LookInTakesATypedFolder)
{
    TempDir dir;
    const QString sub = dir.makeDir(QStringLiteral("sub folder"));
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::tempPath());
    ASSERT_TRUE(UserInput::activate(&dialog));
    auto* lookIn = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    ASSERT_TRUE(lookIn && lookIn->lineEdit());
    lookIn->lineEdit()->setFocus();
    lookIn->lineEdit()->selectAll();
    UserInput::typeText(sub);
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return dialog.directory().absolutePath() == sub; }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(lookIn->currentText(), sub);
}
