#include "CPasswordProtector.h"

#include "CPDFSettingsFileCommands.h"
#include "CPDFSettingsPropertySheet.h"
#include "CProfileStore.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "SecretScan.h"
#include "SettingsValues.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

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

// A session bus and a Secret Service of the test's own, unlocked, gone
// with the object.
class PrivateKeyring
{
public:
    PrivateKeyring()
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return;
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // A group of its own, so the helper the daemon starts goes with it.
        m_keyring.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_keyring.start(
            QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted())
            return;
        m_keyring.write("velmora-test\n");
        m_keyring.waitForBytesWritten(5000);
        m_keyring.closeWriteChannel();
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !(m_ready = hasDefaultCollection(address)))
            QThread::msleep(50);
    }
    ~PrivateKeyring()
    {
        if (m_keyring.processId() > 0)
            ::kill(-pid_t(m_keyring.processId()), SIGTERM);
        for (QProcess* process : {&m_keyring, &m_bus}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    bool ready() const { return m_ready; }
    QString log()
    {
        return QString::fromLocal8Bit(m_keyring.readAllStandardError() + m_keyring.readAllStandardOutput());
    }

private:
    // The unlocked login collection is made a moment after the service
    // appears on the bus.
    static bool hasDefaultCollection(const QByteArray& address)
    {
        const QString name = QStringLiteral("velmora-test-keyring");
        bool found = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(address), name);
            const QDBusMessage reply =
                bus.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                             QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"))
                             << QStringLiteral("default"),
                         QDBus::Block, 2000);
            found = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                    && reply.arguments().first().value<QDBusObjectPath>().path() != QStringLiteral("/");
        }
        QDBusConnection::disconnectFromBus(name);
        return found;
    }

    QProcess m_bus;
    QProcess m_keyring;
    bool m_ready = false;
};

} // namespace

TEST_F(PasswordTest, TheKeyLivesInARunningSecretService)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed (scripts/setup installs it)";
    QFile::remove(CSettingsKeyStore::KeyFilePath());
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.ready()) << keyring.log().toStdString();
    QByteArray stored;
    {
        CPasswordProtector desktop;
        ASSERT_TRUE(desktop.Protect(QStringLiteral("in the keyring"), stored));
    }
    EXPECT_FALSE(QFileInfo::exists(CSettingsKeyStore::KeyFilePath()));
    CPasswordProtector later;
    EXPECT_EQ(later.Unprotect(stored), QStringLiteral("in the keyring"));
    CPasswordProtector fileOnly(CSettingsKeyStore::Places::FileOnly);
    EXPECT_EQ(fileOnly.Unprotect(stored), QString()); // no key of its own to use
}
