#include "settings/CPasswordProtector.h"

#include "EventWait.h"
#include "platform/CProfileStore.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "SecretScan.h"
#include "SessionServices.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CPDFSettingsTable.h"
#include "SettingsValues.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

namespace {

const QString kSection = QStringLiteral("Settings\\PDFSecurity");

QStringList passwordsOf(const PDFSettingsSnapshot& values)
{
    return {values.Security.UserPassword, values.Security.UserPasswordConfirm, values.Security.OwnerPassword,
            values.Security.OwnerPasswordConfirm};
}

QStringList privateFolders()
{
    QStringList folders;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            folders << qEnvironmentVariable(name);
    }
    return folders;
}

class PasswordTest : public ::testing::Test
{
protected:
    void TearDown() override { QFile::remove(CSettingsKeyStore::KeyFilePath()); }

    TempProfile profile;
    CPasswordProtector protector{CSettingsKeyStore::Places::FileOnly};
};

} // namespace

TEST_F(PasswordTest, PasswordsRoundTripAndNeverStandInTheClear)
{
    PDFSettingsSnapshot values = EveryValueChanged();
    values.Security.UserPassword = QStringLiteral("Sesam-öffne-dich");
    values.Security.OwnerPassword = QStringLiteral("Ωmega owner, \"quoted\"");
    SaveEveryPage(profile.store(), values, &protector);

    TempDir project;
    ScriptedPrompts prompts;
    CPDFSettingsPropertySheet sheet;
    sheet.SetPasswordProtector(&protector);
    CPDFSettingsFileCommands(sheet, nullptr).SaveSettings(project.filePath(QStringLiteral("p.vmp")));

    profile.reopen();
    CPasswordProtector again(CSettingsKeyStore::Places::FileOnly);
    ExpectSameStoredValues(values, LoadEveryPage(profile.store(), &again));
    QStringList roots = privateFolders();
    roots << profile.filePath() << project.path();
    EXPECT_EQ(FilesHoldingSecrets(roots, passwordsOf(values)), QStringList());
}

TEST_F(PasswordTest, TheKeyFileIsTheUsersAlone)
{
    QByteArray stored;
    ASSERT_TRUE(protector.Protect(QStringLiteral("x"), stored));
    const QFileInfo key(CSettingsKeyStore::KeyFilePath());
    ASSERT_TRUE(key.isFile());
    EXPECT_EQ(key.size(), CSettingsKeyStore::kKeySize);
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(key.permissions() & ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QFileInfo folder(key.path());
    EXPECT_EQ(folder.permissions() & ownerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

struct StoredCase {
    const char* name;
    // Turns a protected "secret" into what the profile holds.
    QByteArray (*stored)(const QByteArray& protectedSecret);
    bool anotherKey;
    const char* expected;
};

class StoredPasswordTable : public PasswordTest, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(StoredPasswordTable, LoadsAsExpected)
{
    QByteArray secret;
    ASSERT_TRUE(protector.Protect(QStringLiteral("secret"), secret));
    if (GetParam().anotherKey) {
        QFile::remove(CSettingsKeyStore::KeyFilePath());
        QByteArray other;
        CPasswordProtector(CSettingsKeyStore::Places::FileOnly).Protect(QStringLiteral("other"), other);
    }
    profile.store().WriteProfileBinary(kSection, QStringLiteral("PDFSecurity_UserPassword"), GetParam().stored(secret));
    CPasswordProtector reader(CSettingsKeyStore::Places::FileOnly);
    EXPECT_EQ(LoadEveryPage(profile.store(), &reader).Security.UserPassword.toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredPasswordTable,
    ::testing::Values(StoredCase{"Protected", [](const QByteArray& s) { return s; }, false, "secret"},
                      StoredCase{"AnotherUsersKey", [](const QByteArray& s) { return s; }, true, ""},
                      StoredCase{"Damaged",
                                 [](const QByteArray& s) {
                                     QByteArray d = s;
                                     d[d.size() - 1] = char(d.at(d.size() - 1) ^ 1);
                                     return d;
                                 },
                                 false, ""},
                      StoredCase{"Cut", [](const QByteArray& s) { return s.left(30); }, false, ""},
                      StoredCase{"PlainText", [](const QByteArray&) { return QByteArray("typed by hand"); }, false,
                                 "typed by hand"}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving settings without passwords never asks the keyring for a key.
TEST_F(PasswordTest, AnEmptyPasswordNeedsNoKey)
{
    QFile::remove(CSettingsKeyStore::KeyFilePath());
    QByteArray stored = "old";
    ASSERT_TRUE(protector.Protect(QString(), stored));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    EXPECT_EQ(protector.Unprotect(stored), QString());
}

TEST_F(PasswordTest, APlainPasswordIsProtectedAtTheNextSave)
{
    profile.store().WriteProfileString(kSection, QStringLiteral("PDFSecurity_OwnerPassword"),
                                       QStringLiteral("plain-owner"));
    const PDFSettingsSnapshot values = LoadEveryPage(profile.store(), &protector);
    EXPECT_EQ(values.Security.OwnerPassword, QStringLiteral("plain-owner"));
    SaveEveryPage(profile.store(), values, &protector);
    QByteArray stored;
    ASSERT_TRUE(profile.store().GetProfileBinary(kSection, QStringLiteral("PDFSecurity_OwnerPassword"), stored));
    EXPECT_TRUE(CPasswordProtector::IsProtected(stored));
    EXPECT_EQ(FilesHoldingSecrets({profile.filePath()}, {QStringLiteral("plain-owner")}), QStringList());
}

TEST_F(PasswordTest, ABusThatIsNotThereMeansTheKeyFile)
{
    {
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-bus");
        CPasswordProtector desktop;
        QByteArray stored;
        EXPECT_TRUE(desktop.Protect(QStringLiteral("x"), stored));
    }
    EXPECT_TRUE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
}

namespace {

// A keyring of the test's own as the session's, and no key file yet.
struct SessionKeyring {
    explicit SessionKeyring(PrivateKeyring::Kind kind)
        : keyring(kind)
        , bus("DBUS_SESSION_BUS_ADDRESS", keyring.address())
    {
        QFile::remove(CSettingsKeyStore::KeyFilePath());
    }
    static bool CanStart() { return !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty(); }

    PrivateKeyring keyring;
    const ScopedEnv bus;
};

} // namespace

TEST_F(PasswordTest, TheKeyLivesInARunningSecretService)
{
    if (!SessionKeyring::CanStart())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    SessionKeyring session(PrivateKeyring::Kind::UnlockedLogin);
    ASSERT_TRUE(session.keyring.ready()) << session.keyring.log().toStdString();
    QByteArray stored;
    {
        // As a job's thread asks: a keyring slowed by a loaded machine is
        // waited for (the GUI thread's brief wait would give the key to a
        // key file instead).
        CPasswordProtector desktop(CSettingsKeyStore::Places::SecretServiceOrFile,
                                   CSettingsKeyStore::Waits::AsLongAsNeeded);
        ASSERT_TRUE(desktop.Protect(QStringLiteral("in the keyring"), stored));
    }
    EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    CPasswordProtector later; // the answer is known: no wait
    EXPECT_EQ(later.Unprotect(stored), QStringLiteral("in the keyring"));
    CPasswordProtector fileOnly(CSettingsKeyStore::Places::FileOnly);
    EXPECT_EQ(fileOnly.Unprotect(stored), QString()); // no key of its own to use
}

namespace {

// A value stored under a key this session can't reach: another key file's,
// moved away.
QByteArray storedUnderAnotherKey()
{
    QByteArray stored;
    CPasswordProtector(CSettingsKeyStore::Places::FileOnly).Protect(QStringLiteral("theirs"), stored);
    QFile::remove(CSettingsKeyStore::KeyFilePath());
    return stored;
}

// Runs `body` in a child process of its own (the test program started
// afresh for this test), and expects it to pass there: the bus library
// keeps the first session bus a process reached, whatever ran before in
// this one.
void expectPassesInAFreshProcess(const std::function<void()>& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

QString userPasswordSection()
{
    return CPDFSettingsTable::Section(PDFSettingsPage::Security);
}

QString userPasswordName()
{
    return CPDFSettingsTable::Prefix(PDFSettingsPage::Security) + QStringLiteral("_UserPassword");
}

// Protects `password` under the session keyring's key, waiting as a job's
// thread waits, and stores it as the profile's user password: what was
// stored, or empty (with the failure added) when the key did not go to the
// keyring.
QByteArray storeUserPasswordInTheKeyring(CProfileStore& store, const QString& password)
{
    QByteArray stored;
    if (!CPasswordProtector(CSettingsKeyStore::Places::SecretServiceOrFile, CSettingsKeyStore::Waits::AsLongAsNeeded)
             .Protect(password, stored)
        || QFileInfo::exists(CSettingsKeyStore::KeyFilePath())) {
        ADD_FAILURE() << "the key did not go to the keyring";
        return {};
    }
    store.WriteProfileBinary(userPasswordSection(), userPasswordName(), stored);
    return stored;
}

} // namespace

// A bus that takes the connection and never answers: it is asked once in
// the run, waited for briefly, and the key file serves as when no keyring
// runs. What could not be read says so. In a child process. Each look
// ends in the brief wait ("has not answered yet"): one that held the
// caller until the bus gave up would read "does not answer".
TEST_F(PasswordTest, ASilentBusIsAskedOnceAndWaitedForBriefly)
{
    expectPassesInAFreshProcess([] {
        SilentBus silent;
        ASSERT_FALSE(silent.address().isEmpty());
        const QByteArray theirs = storedUnderAnotherKey();
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", silent.address());
        {
            CPasswordProtector desktop;
            QString password;
            EXPECT_FALSE(desktop.Unprotect(theirs, password));
            EXPECT_EQ(password, QString());
            EXPECT_TRUE(desktop.UnreadableReason().contains(
                QStringLiteral("is missing and the desktop keyring has not answered yet")))
                << desktop.UnreadableReason().toStdString();
        }
        CPasswordProtector later; // a second look in the same run asks no more
        EXPECT_EQ(later.Unprotect(theirs), QString());
        EXPECT_TRUE(later.UnreadableReason().contains(QStringLiteral("has not answered yet")))
            << later.UnreadableReason().toStdString();
        QByteArray stored;
        ASSERT_TRUE(later.Protect(QStringLiteral("new"), stored));
        EXPECT_TRUE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
        EXPECT_EQ(CPasswordProtector(CSettingsKeyStore::Places::FileOnly).Unprotect(stored), QStringLiteral("new"));
        QDeadlineTimer deadline(kEventWaitMs);
        while (silent.connections() == 0 && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_EQ(silent.connections(), 1);
    });
}

// A keyring that answers, but slower than the GUI thread waits (each
// message held on the way, as on a heavily loaded machine): the stored
// password reads as not answered yet and is kept; a job's thread that is
// cancelled stops waiting, one that is not gets it, and once the answer is
// there the sheet shows it when opened. In a child process, as above.
TEST_F(PasswordTest, ASlowKeyringLeavesPasswordsWaitingNeverLost)
{
    if (!SessionKeyring::CanStart())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    expectPassesInAFreshProcess([this] {
        SessionKeyring session(PrivateKeyring::Kind::UnlockedLogin);
        ASSERT_TRUE(session.keyring.ready()) << session.keyring.log().toStdString();
        SlowBus slow(session.keyring.address(), 300);
        ASSERT_FALSE(slow.address().isEmpty());
        {
            const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", slow.address());
            ASSERT_FALSE(storeUserPasswordInTheKeyring(profile.store(), QStringLiteral("kept")).isEmpty());
        }

        // The bus library keeps the first session bus this process reached
        // (the slow one), and the key store keeps a run's answers by bus
        // address: under a second name the same bus is asked afresh, as in
        // the next run.
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", slow.address() + ",velmora-next-run=1");
        CPDFSettingsPropertySheet sheet;
        sheet.LoadPDFSettings();
        const SecurityValues loaded = sheet.GetCommittedSettings().Security;
        EXPECT_EQ(loaded.UserPassword, QString());
        EXPECT_EQ(loaded.UnreadablePasswords, QStringList{QStringLiteral("UserPassword")});
        EXPECT_TRUE(loaded.UnreadableReason.contains(QStringLiteral("has not answered yet")))
            << loaded.UnreadableReason.toStdString();

        const std::shared_ptr<IStoredPasswordOpener> opener = sheet.GetStoredPasswordOpener();
        ASSERT_TRUE(opener);
        const auto open = [&opener](bool cancelled, QString& password) {
            bool opened = false;
            std::thread job([&] {
                QString reason;
                opened = opener->OpenStored(QStringLiteral("UserPassword"), password, reason,
                                            [cancelled] { return cancelled; });
            });
            job.join();
            return opened;
        };
        QString password;
        EXPECT_FALSE(open(true, password));
        EXPECT_EQ(password, QString());
        EXPECT_TRUE(open(false, password));
        EXPECT_EQ(password, QStringLiteral("kept"));

        const std::unique_ptr<CPDFSettingsSheetDialog> dialog = sheet.CreateSheetDialog(nullptr);
        const SecurityValues reopened = sheet.GetCommittedSettings().Security;
        EXPECT_EQ(reopened.UserPassword, QStringLiteral("kept"));
        EXPECT_TRUE(reopened.UnreadablePasswords.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    });
}

// A keyring still locked when the program starts (a program started with
// the session can ask before the login has unlocked it): the stored
// password reads as locked and is kept, and once the keyring is unlocked
// a job asks again and gets it. In a child process, as above.
TEST_F(PasswordTest, AKeyringUnlockedAfterTheStartGivesAJobItsPasswords)
{
    if (!SessionKeyring::CanStart())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    expectPassesInAFreshProcess([this] {
        SessionKeyring session(PrivateKeyring::Kind::UnlockedLogin);
        ASSERT_TRUE(session.keyring.ready()) << session.keyring.log().toStdString();
        const QByteArray stored = storeUserPasswordInTheKeyring(profile.store(), QStringLiteral("kept"));
        ASSERT_FALSE(stored.isEmpty());
        ASSERT_TRUE(session.keyring.lockDefaultKeyring());

        // A new name for the same bus: asked afresh, as in the next run.
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", session.keyring.address() + ",velmora-next-run=1");
        CPDFSettingsPropertySheet sheet;
        SecurityValues loaded;
        // Read again until the keyring's answer is in: a loaded machine can
        // hold it past the sheet's brief wait.
        QDeadlineTimer deadline(kEventWaitMs);
        for (;;) {
            sheet.LoadPDFSettings();
            loaded = sheet.GetCommittedSettings().Security;
            if (!loaded.UnreadableReason.contains(QStringLiteral("has not answered yet")) || deadline.hasExpired())
                break;
            QThread::msleep(50);
        }
        EXPECT_EQ(loaded.UserPassword, QString());
        EXPECT_EQ(loaded.UnreadablePasswords, QStringList{QStringLiteral("UserPassword")});
        EXPECT_TRUE(loaded.UnreadableReason.contains(QStringLiteral("is locked")))
            << loaded.UnreadableReason.toStdString();

        ASSERT_TRUE(session.keyring.unlockDefaultKeyring()) << session.keyring.log().toStdString();
        const std::shared_ptr<IStoredPasswordOpener> opener = sheet.GetStoredPasswordOpener();
        ASSERT_TRUE(opener);
        QString password;
        bool opened = false;
        std::thread job([&] {
            QString reason;
            opened = opener->OpenStored(QStringLiteral("UserPassword"), password, reason, [] { return false; });
        });
        job.join();
        EXPECT_TRUE(opened);
        EXPECT_EQ(password, QStringLiteral("kept"));
        QByteArray kept;
        EXPECT_TRUE(profile.store().GetProfileBinary(userPasswordSection(), userPasswordName(), kept));
        EXPECT_EQ(kept, stored);
        EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    });
}

// A keyring daemon with no default keyring would ask the user for a
// password to make one: the key goes to the key file instead, and no
// keyring is made, so nobody was asked and nobody waited for an answer.
TEST_F(PasswordTest, AKeyringWithoutADefaultIsNeverAskedToMakeOne)
{
    if (!SessionKeyring::CanStart())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    SessionKeyring session(PrivateKeyring::Kind::NoDefaultKeyring);
    ASSERT_TRUE(session.keyring.ready()) << session.keyring.log().toStdString();
    QByteArray stored;
    {
        CPasswordProtector desktop;
        ASSERT_TRUE(desktop.Protect(QStringLiteral("x"), stored));
    }
    EXPECT_TRUE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    EXPECT_EQ(session.keyring.defaultKeyring(), QStringLiteral("/"));
    EXPECT_EQ(CPasswordProtector().Unprotect(stored), QStringLiteral("x"));
}
