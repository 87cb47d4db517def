// The real program with stored passwords in sessions that can't reach
// their key: the key file moved away, a session bus that never answers, a
// keyring that would ask the user to make a default keyring. Nothing
// stored is lost, and nobody waits.

#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "ProgramRun.h"
#include "ScopedEnv.h"
#include "SessionServices.h"
#include "settings/CPasswordProtector.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "settings/CPDFSettingsProfile.h"
#include "settings/CSessionBusProbe.h"
#include "settings/CSettingsKeyStore.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kUserPassword = QStringLiteral("Open sesame-7");
const QString kOwnerPassword = QStringLiteral("Owner-9");
const QStringList kPasswordNames = {QStringLiteral("UserPassword"), QStringLiteral("UserPasswordConfirm"),
                                    QStringLiteral("OwnerPassword"), QStringLiteral("OwnerPasswordConfirm")};

QString securitySection()
{
    return CPDFSettingsTable::Section(PDFSettingsPage::Security);
}

QString valueName(const QString& name)
{
    return CPDFSettingsTable::Prefix(PDFSettingsPage::Security) + QLatin1Char('_') + name;
}

// The key file of `run`'s data folder.
QString keyFile(const ProgramRun& run)
{
    const ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(run.DataHome()));
    return CSettingsKeyStore::KeyFilePath();
}

// AES with both passwords, stored as the program stores them, under the
// key file of `run`'s data folder (or the keyring's key, given `places`:
// waited for as long as a loaded machine needs).
void storePasswords(const ProgramRun& run, CSettingsKeyStore::Places places = CSettingsKeyStore::Places::FileOnly)
{
    const ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(run.DataHome()));
    CPasswordProtector protector(places, CSettingsKeyStore::Waits::AsLongAsNeeded);
    CProfileStore store(run.ProfilePath());
    PDFSettingsSnapshot values = CPDFSettingsTable::Defaults();
    values.Security.SecurityLevel = Aes_128;
    values.Security.UserPasswordEnabled = 1;
    values.Security.OwnerPasswordEnabled = 1;
    values.Security.UserPassword = values.Security.UserPasswordConfirm = kUserPassword;
    values.Security.OwnerPassword = values.Security.OwnerPasswordConfirm = kOwnerPassword;
    CPDFSettingsProfile::Save(store, PDFSettingsPage::Security, securitySection(),
                              CPDFSettingsTable::Prefix(PDFSettingsPage::Security), &protector, values);
    store.Flush();
}

// Stores the passwords in `run`'s profile under a key in `keyring`; false,
// with the failure added, when the key did not go there.
bool storeUnderTheKeyring(const ProgramRun& run, PrivateKeyring& keyring)
{
    if (!keyring.ready()) {
        ADD_FAILURE() << "the keyring did not start: " << keyring.log().toStdString();
        return false;
    }
    {
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", keyring.address());
        storePasswords(run, CSettingsKeyStore::Places::SecretServiceOrFile);
    }
    if (QFile::exists(keyFile(run))) {
        ADD_FAILURE() << "the key went to a key file, not to the keyring";
        return false;
    }
    return true;
}

QList<QByteArray> storedPasswords(const ProgramRun& run)
{
    const CProfileStore store(run.ProfilePath());
    QList<QByteArray> values;
    for (const QString& name : kPasswordNames) {
        QByteArray stored;
        store.GetProfileBinary(securitySection(), valueName(name), stored);
        values << stored;
    }
    return values;
}

// Starts the program, lets it show its window and closes it as a user
// would. A run that has not ended within the hang bound is killed and fails.
void startAndClose(ProgramRun& run)
{
    run.SetEnvironmentValue(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    const PdfCheck::ToolResult result = run.Run(QStringLiteral(VELMORA_BINARY), {}, {}, kEventWaitMs / 1000);
    run.RemoveEnvironmentValue(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

// An "All to One" build of `count` images from a file manager's list, as
// the program runs it; the PDF's path, or empty when it was not made.
QString buildFromList(const ProgramRun& run, const TempDir& photos, int count)
{
    QByteArray names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1.jpg").arg(i);
        EXPECT_TRUE(ImageFixtures::writeImage(photos.filePath(name), ImageFixtures::pattern(120, 80, i), "JPEG"));
        names += QFile::encodeName(name) + "\r\n";
    }
    const QString list =
        photos.writeFile(QStringLiteral("list.txt"),
                         "<Destination PDF File>\r\nKept.pdf\r\n<Building Mode>\r\nx\r\n<Current Folder>\r\n"
                             + QFile::encodeName(photos.path()) + "\r\n<Current Selected Files>\r\n" + names);
    const PdfCheck::ToolResult built =
        run.Run(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    EXPECT_EQ(built.exitCode, 0) << built.err.toStdString();
    const QString pdf = photos.filePath(QStringLiteral("Kept.pdf"));
    return QFile::exists(pdf) ? pdf : QString();
}

// The build made `pdf` (a path, empty when it made none) under both stored
// passwords, as qpdf reads it.
void expectProtectedWithTheStoredPasswords(const QString& pdf)
{
    ASSERT_FALSE(pdf.isEmpty());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, kOwnerPassword)) << report.toStdString();
    const PdfCheck::Encryption encryption = PdfCheck::encryption(pdf, kUserPassword);
    EXPECT_TRUE(encryption.encrypted);
    EXPECT_EQ(encryption.streamMethod, QStringLiteral("AESv2"));
    EXPECT_EQ(PdfCheck::pageCount(pdf), -1) << "opened without a password";
}

} // namespace

TEST(StoredPasswordsRunTest, ASessionWithoutTheKeyLeavesThePasswordsForTheNextBuild)
{
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                            QStringLiteral("unix:path=/nonexistent/velmora-bus"));
    storePasswords(run);
    const QList<QByteArray> stored = storedPasswords(run);
    ASSERT_FALSE(stored.contains(QByteArray()));
    const QString key = keyFile(run);
    ASSERT_TRUE(QFile::rename(key, key + QStringLiteral(".away")));

    startAndClose(run);
    EXPECT_EQ(storedPasswords(run), stored);

    ASSERT_TRUE(QFile::rename(key + QStringLiteral(".away"), key));
    TempDir photos;
    const QString pdf = buildFromList(run, photos, 2);
    expectProtectedWithTheStoredPasswords(pdf);
}

namespace {

enum class Bus { Silent, KeyringThatWouldPrompt };

class UnansweringSessionTest : public ::testing::TestWithParam<Bus>
{
};

} // namespace

// The user password was stored under a key this session can't reach (it
// lives in a keyring that is not there), the owner password was typed by
// hand into the profile and gets protected at exit: the program starts,
// shows its window and closes, keeps the stored value and puts the new
// one under a key file. Nothing waited for an answer: the silent bus was
// greeted once, at the start, and the keyring was never asked to make a
// default keyring (which would have waited for the user).
TEST_P(UnansweringSessionTest, StartAndCloseTakeNoLongerThanWithNoBus)
{
    std::unique_ptr<SilentBus> silent;
    std::unique_ptr<PrivateKeyring> keyring;
    QByteArray address;
    if (GetParam() == Bus::Silent) {
        silent = std::make_unique<SilentBus>();
        address = silent->address();
    } else {
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
        keyring = std::make_unique<PrivateKeyring>(PrivateKeyring::Kind::NoDefaultKeyring);
        ASSERT_TRUE(keyring->ready()) << keyring->log().toStdString();
        address = keyring->address();
    }
    ASSERT_FALSE(address.isEmpty());

    ProgramRun baseline;
    ProgramRun session;
    for (ProgramRun* run : {&baseline, &session}) {
        storePasswords(*run);
        QFile::remove(keyFile(*run));
        CProfileStore store(run->ProfilePath());
        store.WriteProfileString(securitySection(), valueName(QStringLiteral("OwnerPassword")), kOwnerPassword);
        store.Flush();
    }
    const QByteArray user = storedPasswords(session).first();
    baseline.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                 QStringLiteral("unix:path=/nonexistent/velmora-bus"));
    session.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));

    startAndClose(baseline);
    startAndClose(session);

    const QList<QByteArray> after = storedPasswords(session);
    EXPECT_EQ(after.first(), user);
    ASSERT_TRUE(QFile::exists(keyFile(session)));
    {
        const ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(session.DataHome()));
        CPasswordProtector protector(CSettingsKeyStore::Places::FileOnly);
        EXPECT_TRUE(CPasswordProtector::IsProtected(after.at(2)));
        EXPECT_EQ(protector.Unprotect(after.at(2)), kOwnerPassword);
    }
    if (silent) {
        EXPECT_EQ(silent->connections(), 1);
    } else {
        EXPECT_EQ(keyring->defaultKeyring(), QStringLiteral("/"));
    }
}

INSTANTIATE_TEST_SUITE_P(Buses, UnansweringSessionTest, ::testing::Values(Bus::Silent, Bus::KeyringThatWouldPrompt),
                         [](const auto& info) {
                             return std::string(info.param == Bus::Silent ? "SilentBus" : "KeyringThatWouldPrompt");
                         });

// Passwords under a key in the desktop keyring, and a session in which that
// keyring is locked: the program asks for no unlock (which would have
// waited for the user), starts and closes, and keeps them; with the keyring unlocked again (the
// next login) the build uses them.
TEST(StoredPasswordsRunTest, ALockedKeyringIsNotUnlockedAndLosesNothing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    TempDir keyrings;
    ProgramRun run;
    QList<QByteArray> stored;
    {
        PrivateKeyring keyring(PrivateKeyring::Kind::UnlockedLogin, keyrings.path());
        ASSERT_TRUE(storeUnderTheKeyring(run, keyring));
        stored = storedPasswords(run);
        ASSERT_TRUE(keyring.lockDefaultKeyring());

        run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(keyring.address()));
        startAndClose(run);
        EXPECT_TRUE(keyring.defaultKeyringLocked()) << "the program asked for the keyring to be unlocked";
        run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                QStringLiteral("unix:path=/nonexistent/velmora-bus"));
        startAndClose(run);
        EXPECT_EQ(storedPasswords(run), stored);
    }

    PrivateKeyring unlocked(PrivateKeyring::Kind::UnlockedLogin, keyrings.path());
    ASSERT_TRUE(unlocked.ready()) << unlocked.log().toStdString();
    run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(unlocked.address()));
    TempDir photos;
    const QString pdf = buildFromList(run, photos, 1);
    ASSERT_FALSE(pdf.isEmpty());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, kOwnerPassword)) << report.toStdString();
    EXPECT_TRUE(PdfCheck::encryption(pdf, kUserPassword).encrypted);
}

// Passwords under the keyring's key, and a keyring that answers, but only
// after seconds (each request held on the way, as on a heavily loaded
// machine): the start does not wait for it, the build waits for it off the
// GUI thread and uses the stored passwords instead of taking them for
// missing, and they stay stored as they were.
TEST(StoredPasswordsRunTest, ASlowKeyringStillGivesTheBuildItsPasswords)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    ProgramRun run;
    PrivateKeyring keyring(PrivateKeyring::Kind::UnlockedLogin);
    ASSERT_TRUE(storeUnderTheKeyring(run, keyring));
    const QList<QByteArray> stored = storedPasswords(run);

    SlowBus slow(keyring.address(), 300);
    ASSERT_FALSE(slow.address().isEmpty());
    run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(slow.address()));
    TempDir photos;
    const QString pdf = buildFromList(run, photos, 1);
    expectProtectedWithTheStoredPasswords(pdf);
    EXPECT_EQ(storedPasswords(run), stored);
    EXPECT_FALSE(QFile::exists(keyFile(run)));
}

// Passwords under the keyring's key, and a session bus too slow to greet
// the program back at its start (a loaded machine): the window does not
// wait for it, and the build, later, asks the keyring on it and uses the
// stored passwords.
TEST(StoredPasswordsRunTest, ABusSlowToGreetAtTheStartStillGivesTheBuildItsPasswords)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    ProgramRun run;
    PrivateKeyring keyring(PrivateKeyring::Kind::UnlockedLogin);
    ASSERT_TRUE(storeUnderTheKeyring(run, keyring));

    SlowBus slow(keyring.address(), 0, 3 * CSessionBusProbe::kWaitMs);
    ASSERT_FALSE(slow.address().isEmpty());
    run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(slow.address()));
    TempDir photos;
    expectProtectedWithTheStoredPasswords(buildFromList(run, photos, 1));
    EXPECT_FALSE(QFile::exists(keyFile(run)));
}

// On an X server the toolkit's accessibility bridge greets the session bus
// from the GUI thread, with a 25 s timeout: a silent bus is dropped at
// start, so the window comes up and closes as with no bus at all.
TEST(StoredPasswordsRunTest, ASilentBusHoldsNoWindowOnAnXServer)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    ProgramRun run;
    run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.SetEnvironmentValue(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    // The X keyboard library trips the strict string checks (tests/app/CMakeLists.txt).
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                            QStringLiteral("detect_leaks=1:detect_stack_use_after_return=1"));
    const auto startAndCloseOn = [&](const QString& bus) {
        run.SetEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        const PdfCheck::ToolResult result = run.Run(xvfb, {QStringLiteral("-a"), QStringLiteral(VELMORA_BINARY)});
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    };
    startAndCloseOn(QStringLiteral("unix:path=/nonexistent/velmora-bus"));
    startAndCloseOn(QString::fromLatin1(silent.address()));
    // The start's own greeting only: the toolkit's bridge, which would have
    // waited for an answer, never came to the bus.
    EXPECT_EQ(silent.connections(), 1);
}
