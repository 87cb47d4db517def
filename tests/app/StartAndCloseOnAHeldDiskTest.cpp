// The profile read at the start, the start folder's look and the profile's
// write at the close, with the disk that holds them held: each look at it
// is answered only once the window's thread has served a call queued to it
// while the look waited (HeldPlace). So each ends, and finds what is on the
// disk, only when the window's thread keeps serving its event loop while it
// waits.

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CMainFrame.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "BrowserFixture.h"
#include "HeldPlace.h"
#include "platform/CProfileStore.h"
#include "platform/ShellNamespace.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSection = QStringLiteral("HeldDisk");

class StartAndCloseOnAHeldDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!place.mounted())
            GTEST_SKIP() << place.skipReason().toStdString();
    }

    // A profile on the held disk holding one value.
    void writeProfile()
    {
        QFile file(place.backed(QStringLiteral("profile.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[HeldDisk]\nKept=from the disk\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    HeldPlace place;
};

// Makes `store` current while it lives.
class CurrentStore
{
public:
    explicit CurrentStore(CProfileStore& store) { CProfileStore::SetCurrent(&store); }
    ~CurrentStore() { CProfileStore::SetCurrent(nullptr); }
    CurrentStore(const CurrentStore&) = delete;
    CurrentStore& operator=(const CurrentStore&) = delete;
};

} // namespace

// Fault guarded: the start slept on the window's thread while the
// profile's disk was asked, and took a disk that waited on that thread for
// one that does not answer: the defaults applied and nothing was saved.
TEST_F(StartAndCloseOnAHeldDisk, TheProfileIsReadWhileTheWindowsThreadServesEvents)
{
    writeProfile();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(place.Hold()) << "the disk's place never ran a look";
    const CProfileStore store(place.path(QStringLiteral("profile.conf")));
    place.Release();

    EXPECT_GT(place.Answered(), 0) << "the window's thread served nothing while the read waited";
    EXPECT_EQ(store.GetProfileString(kSection, QStringLiteral("Kept")), QStringLiteral("from the disk"));
    EXPECT_TRUE(store.LoadProblem().isEmpty()) << store.LoadProblem().toStdString();
    EXPECT_FALSE(store.IsKeptUnwritten());
}

// Fault guarded: the last folder shown was looked at with the window's
// thread waiting, which a slow disk held still before the window showed.
TEST_F(StartAndCloseOnAHeldDisk, TheStartFolderIsLookedAtWhileTheWindowsThreadServesEvents)
{
    ASSERT_TRUE(QDir().mkpath(place.backed(QStringLiteral("start"))));
    const QString start = place.path(QStringLiteral("start"));
    TempProfile profile;
    profile.store().WriteProfileString(QStringLiteral("Address Bar"), QStringLiteral("MRU List0"), start);
    profile.store().WriteProfileString(QStringLiteral("Address Bar"), QStringLiteral("MRU List"), start);
    CDefaultSettingsHost settings;
    CMainFrame frame(AppStartMode::Normal, &settings);

    ASSERT_TRUE(place.Hold()) << "the disk's place never ran a look";
    frame.InitAddressBar();
    place.Release();

    EXPECT_GT(place.Answered(), 0) << "the window's thread served nothing while the look waited";
    const CFileBrowser* browser = frame.GetBrowser();
    EXPECT_TRUE(waitUntil([&] { return browser->Listing()->CurrentFolder() == ShellNamespace::NormalisePath(start); }))
        << "the window did not start in the last folder shown: " << browser->Listing()->CurrentFolder().toStdString();
}

// Fault guarded: the close's write waited with the window's thread held,
// which took a disk that waited on that thread for one that does not
// answer: the settings were not saved.
TEST_F(StartAndCloseOnAHeldDisk, TheCloseWritesTheProfileWhileTheWindowsThreadServesEvents)
{
    writeProfile();
    ASSERT_FALSE(HasFatalFailure());
    CProfileStore store(place.path(QStringLiteral("profile.conf")));
    const CurrentStore current(store);
    store.WriteProfileString(kSection, QStringLiteral("Changed"), QStringLiteral("at the close"));
    CDefaultSettingsHost settings;
    auto frame = std::make_unique<CMainFrame>(AppStartMode::Normal, &settings);
    frame->show();

    ASSERT_TRUE(place.Hold()) << "the disk's place never ran a look";
    frame->close();
    place.Release();

    EXPECT_GT(place.Answered(), 0) << "the window's thread served nothing while the write waited";
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(store.LastWriteError().isEmpty()) << store.LastWriteError().toStdString();
    QFile file(place.backed(QStringLiteral("profile.conf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("Changed=at the close")) << written.constData();
    EXPECT_TRUE(written.contains("Kept=from the disk")) << written.constData();
    frame.reset();
}
