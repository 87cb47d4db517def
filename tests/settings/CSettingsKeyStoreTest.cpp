#include "settings/CSettingsKeyStore.h"

#include "engine/settings/IStoredPasswordOpener.h"
#include "ScriptedKeyService.h"
#include "settings/CPasswordProtector.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CPDFSettingsTable.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// The keyring's races, played in order with a scripted keyring: the GUI
// thread's brief waits against a job's long one, answers that come late,
// cancel while a job waits, a keyring that takes no key. The real keyring
// behind a private bus is in CPasswordProtectorTest.

namespace {

using Waits = IKeyService::Waits;
using KeyState = IKeyService::KeyState;
using Timing = ScriptedKeyService::Timing;

QByteArray aKey(char fill)
{
    return QByteArray(CSettingsKeyStore::kKeySize, fill);
}

QString userPasswordSection()
{
    return CPDFSettingsTable::Section(PDFSettingsPage::Security);
}

QString userPasswordName()
{
    return CPDFSettingsTable::Prefix(PDFSettingsPage::Security) + QStringLiteral("_UserPassword");
}

// What a job's thread gets from the sheet's opener for the user password.
struct Opened {
    bool opened = false;
    QString password;
    QString reason;
};

class KeyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(CSettingsKeyStore::KeyFilePath()); }
    void TearDown() override { QFile::remove(CSettingsKeyStore::KeyFilePath()); }

    // `password` protected under `key`, as a run whose keyring held that
    // key stored it, and kept as the profile's user password.
    QByteArray storeUserPassword(const QByteArray& key, const QString& password)
    {
        auto service = std::make_shared<ScriptedKeyService>();
        service->ExpectFind(Waits::AsLongAsNeeded, KeyState::Found, key);
        QByteArray stored;
        EXPECT_TRUE(CPasswordProtector(service, Waits::AsLongAsNeeded).Protect(password, stored));
        profile.store().WriteProfileBinary(userPasswordSection(), userPasswordName(), stored);
        return stored;
    }
    QByteArray profileUserPassword()
    {
        QByteArray stored;
        profile.store().GetProfileBinary(userPasswordSection(), userPasswordName(), stored);
        return stored;
    }
    // The sheet reads the profile on the GUI thread, through `protector`.
    SecurityValues loadSheet(CPasswordProtector& protector)
    {
        sheet.SetPasswordProtector(&protector);
        sheet.LoadPDFSettings();
        return sheet.GetCommittedSettings().Security;
    }
    // A job's thread opens the user password the sheet could not;
    // `whileWaiting` runs on the test's thread once the keyring holds the
    // job's question.
    Opened openOnAJobsThread(const std::function<bool()>& cancelled, const std::function<void()>& whileWaiting)
    {
        const std::shared_ptr<IStoredPasswordOpener> opener = sheet.GetStoredPasswordOpener();
        Opened result;
        if (!opener) {
            ADD_FAILURE() << "nothing waits to be opened";
            return result;
        }
        std::thread job([&] {
            result.opened =
                opener->OpenStored(QStringLiteral("UserPassword"), result.password, result.reason, cancelled);
        });
        if (whileWaiting) {
            EXPECT_TRUE(keyring->WaitUntilHolding());
            whileWaiting();
        }
        job.join();
        return result;
    }

    TempProfile profile;
    const std::shared_ptr<ScriptedKeyService> keyring = std::make_shared<ScriptedKeyService>();
    CPDFSettingsPropertySheet sheet;
};

} // namespace

// Fault guarded: a keyring slower than the GUI thread's wait lost the
// stored password, or made the sheet wait. It is kept as stored, a job's
// thread waits for the answer and gets it, and the sheet opened once the
// answer is in shows it.
TEST_F(KeyStoreTest, TheGuiThreadsBriefWaitKeepsWhatAJobsLongWaitOpens)
{
    const QByteArray key = aKey('k');
    const QByteArray stored = storeUserPassword(key, QStringLiteral("kept"));
    CPasswordProtector protector(keyring, Waits::Briefly);
    keyring->ExpectFind(Waits::Briefly, KeyState::TimedOut);
    const SecurityValues loaded = loadSheet(protector);
    EXPECT_EQ(loaded.UserPassword, QString());
    EXPECT_EQ(loaded.UnreadablePasswords, QStringList{QStringLiteral("UserPassword")});
    EXPECT_TRUE(
        loaded.UnreadableReason.contains(QStringLiteral("is missing and the desktop keyring has not answered yet")))
        << loaded.UnreadableReason.toStdString();

    keyring->ExpectFind(Waits::AsLongAsNeeded, KeyState::Found, key, Timing::UntilReleased);
    const Opened job = openOnAJobsThread([] { return false; }, [this] { keyring->Release(); });
    EXPECT_TRUE(job.opened);
    EXPECT_EQ(job.password, QStringLiteral("kept"));

    keyring->ExpectFind(Waits::Briefly, KeyState::Found, key);
    keyring->ExpectAskAhead();
    const std::unique_ptr<CPDFSettingsSheetDialog> dialog = sheet.CreateSheetDialog(nullptr);
    // The key file is looked for away from the window's thread, which asks
    // the keyring ahead once the look has found none.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyring->ScriptDone(); }, 60000)) << "the keyring was not asked ahead";
    const SecurityValues reopened = sheet.GetCommittedSettings().Security;
    EXPECT_EQ(reopened.UserPassword, QStringLiteral("kept"));
    EXPECT_TRUE(reopened.UnreadablePasswords.isEmpty());
    EXPECT_EQ(profileUserPassword(), stored);
    EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
}

// A keyring answer that comes only after a job's long wait ran out: the
// job says the keyring does not answer (not that it is locked), the
// password stays as stored, and the answer, once in, opens it.
TEST_F(KeyStoreTest, AnAnswerAfterAJobsWaitRanOutIsNoLockedKeyring)
{
    const QByteArray key = aKey('l');
    const QByteArray stored = storeUserPassword(key, QStringLiteral("kept"));
    CPasswordProtector protector(keyring, Waits::Briefly);
    keyring->ExpectFind(Waits::Briefly, KeyState::TimedOut);
    loadSheet(protector);

    keyring->ExpectFind(Waits::AsLongAsNeeded, KeyState::TimedOut);
    const Opened job = openOnAJobsThread([] { return false; }, {});
    EXPECT_FALSE(job.opened);
    EXPECT_EQ(job.password, QString());
    EXPECT_TRUE(job.reason.contains(QStringLiteral("the desktop keyring does not answer"))) << job.reason.toStdString();
    EXPECT_FALSE(job.reason.contains(QStringLiteral("locked"))) << job.reason.toStdString();
    EXPECT_EQ(profileUserPassword(), stored);

    keyring->ExpectFind(Waits::Briefly, KeyState::Found, key);
    EXPECT_EQ(CPasswordProtector(keyring, Waits::Briefly).Unprotect(stored), QStringLiteral("kept"));
}

// Fault guarded: Cancel not reaching a job that waits for a slow keyring,
// which would hold the job for the whole long wait. The wait ends at the
// cancel, opens nothing and leaves the stored password as it was.
TEST_F(KeyStoreTest, CancelEndsAJobsWaitForTheKeyring)
{
    const QByteArray stored = storeUserPassword(aKey('c'), QStringLiteral("kept"));
    CPasswordProtector protector(keyring, Waits::Briefly);
    keyring->ExpectFind(Waits::Briefly, KeyState::TimedOut);
    loadSheet(protector);

    std::atomic<bool> cancelled = false;
    keyring->ExpectFind(Waits::AsLongAsNeeded, KeyState::Found, aKey('c'), Timing::UntilCancelled);
    const Opened job = openOnAJobsThread([&cancelled] { return cancelled.load(); }, [&cancelled] { cancelled = true; });
    EXPECT_FALSE(job.opened);
    EXPECT_EQ(job.password, QString());
    EXPECT_EQ(profileUserPassword(), stored);
    EXPECT_TRUE(keyring->ScriptDone());
}

// A key file serves first: the keyring is never asked, not even ahead.
TEST_F(KeyStoreTest, AKeyFileServesWithoutAskingTheKeyring)
{
    QByteArray stored;
    ASSERT_TRUE(CPasswordProtector(CSettingsKeyStore::Places::FileOnly).Protect(QStringLiteral("filed"), stored));
    CPasswordProtector protector(keyring, Waits::Briefly);
    protector.LookAhead();
    QByteArray again;
    EXPECT_TRUE(protector.Protect(QStringLiteral("more"), again));
    EXPECT_EQ(protector.Unprotect(stored), QStringLiteral("filed"));
    EXPECT_EQ(protector.Unprotect(again), QStringLiteral("more"));
}

namespace {

struct NewKeyCase {
    const char* name;
    KeyState found; // the keyring's answer to the lookup
    bool storeAsked; // only a keyring that answered without a key gets one
    KeyState stored; // its answer to the store, when asked
    bool inKeyring; // where the new key is kept: the keyring, else the key file
};

class NewKeyTable : public KeyStoreTest, public ::testing::WithParamInterface<NewKeyCase>
{
};

} // namespace

// Fault guarded: a keyring that has not answered, or answered locked,
// given a new key over the one its earlier passwords are under; a store
// that lands too late leaving the keyring a key the key file does not hold.
TEST_P(NewKeyTable, TheNewKeyIsKeptWhereItCanBeFound)
{
    const NewKeyCase& c = GetParam();
    keyring->ExpectFind(Waits::Briefly, c.found);
    if (c.storeAsked)
        keyring->ExpectStore(Waits::Briefly, c.stored);
    QByteArray stored;
    ASSERT_TRUE(CPasswordProtector(keyring, Waits::Briefly).Protect(QStringLiteral("new"), stored));
    ASSERT_TRUE(keyring->ScriptDone());

    QFile file(CSettingsKeyStore::KeyFilePath());
    EXPECT_EQ(file.exists(), !c.inKeyring);
    if (c.storeAsked) {
        ASSERT_EQ(keyring->StoredKeys().size(), 1);
        // A store that timed out may still land: then both hold the same key.
        if (!c.inKeyring) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), keyring->StoredKeys().first());
        }
    }
    if (c.inKeyring) {
        keyring->ExpectFind(Waits::Briefly, KeyState::Found, keyring->StoredKeys().first());
        EXPECT_EQ(CPasswordProtector(keyring, Waits::Briefly).Unprotect(stored), QStringLiteral("new"));
    } else {
        EXPECT_EQ(CPasswordProtector(CSettingsKeyStore::Places::FileOnly).Unprotect(stored), QStringLiteral("new"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keyring, NewKeyTable,
    ::testing::Values(NewKeyCase{"TakesIt", KeyState::NoKey, true, KeyState::Found, true},
                      NewKeyCase{"RefusesItLocked", KeyState::NoKey, true, KeyState::Locked, false},
                      NewKeyCase{"TakesItTooLate", KeyState::NoKey, true, KeyState::TimedOut, false},
                      NewKeyCase{"FailsToTakeIt", KeyState::NoKey, true, KeyState::Silent, false},
                      NewKeyCase{"HasNotAnsweredYet", KeyState::TimedOut, false, {}, false},
                      NewKeyCase{"IsLocked", KeyState::Locked, false, {}, false},
                      NewKeyCase{"HasNoPlaceForIt", KeyState::NoPlace, false, {}, false},
                      NewKeyCase{"DoesNotAnswer", KeyState::Silent, false, {}, false},
                      NewKeyCase{"DoesNotRun", KeyState::NoService, false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Nowhere to keep a key: a key file that can't be made and a keyring that
// took no key. The password is not stored, and the reason names both.
TEST_F(KeyStoreTest, AKeyKeptNowhereSaysWhy)
{
    const QString folder = QFileInfo(CSettingsKeyStore::KeyFilePath()).path();
    QDir().mkpath(QFileInfo(folder).path());
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the key's folder goes
    blocker.close();
    keyring->ExpectFind(Waits::Briefly, KeyState::NoKey);
    keyring->ExpectStore(Waits::Briefly, KeyState::TimedOut);
    CPasswordProtector protector(keyring, Waits::Briefly);
    QString reason;
    EXPECT_FALSE(protector.CanStore(reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("can't be written"))
                && reason.contains(QStringLiteral("did not take a key")))
        << reason.toStdString();
    QFile::remove(folder);
}
