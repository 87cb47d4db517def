/*
 * Makes test values for the settings snapshot, carries them through a profile store and compares
 * what comes back. The value functions walk the rows of the settings table, so a new row of a
 * known kind is covered without a change here, while a new kind needs a case in both switches.
 * Linking this code in also registers a global test environment that sets the session bus and XDG
 * folders for the whole program.
 */
#include "SettingsValues.h"

#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// No settings test may reach the desktop's keyring (the one that needs a
// Secret Service starts its own), and each test program has data and
// runtime folders of its own, so tests run side by side never share a key
// file or a keyring.
class NoDesktopKeyring : public ::testing::Environment
{
public:
    // GoogleTest calls this once, before the first test.
    void SetUp() override
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const QString data = m_folders.filePath(QStringLiteral("data"));
        const QString runtime = m_folders.filePath(QStringLiteral("runtime"));
        QDir().mkpath(data);
        QDir().mkpath(runtime);
        // Owner-only access is what the XDG base directory specification demands of a runtime
        // folder.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

private:
    // Lives as long as the environment object, so the folders outlast every test and are removed
    // with it.
    QTemporaryDir m_folders;
};
// Initialised before main() runs, which is early enough to register. GoogleTest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kNoDesktopKeyring =
    ::testing::AddGlobalTestEnvironment(new NoDesktopKeyring);

// The row accessors want a non-const snapshot. The defaults are shared, so callers may only read
// through this reference.
PDFSettingsSnapshot& mutableDefaults()
{
    return const_cast<PDFSettingsSnapshot&>(CPDFSettingsTable::Defaults());
}

// Takes the maximum unless that is the default: for a range of 0 to 1, a default of 0 gives 1 and
// a default of 1 gives 0. The range must hold two values for the result to differ.
int changedInteger(const PDFSettingRow& row, int fallback)
{
    return fallback == int(row.maximum) ? int(row.minimum) : int(row.maximum);
}

} // namespace

PDFSettingsSnapshot EveryValueChanged()
{
    PDFSettingsSnapshot values;
    // Sets rows of one kind apart, so values stored under each other's names show up: row 5 would
    // get 105 as a colour component or 17.5 as a length.
    int n = 0;
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        ++n;
        switch (row.kind) {
        case PDFSettingKind::Integer:
            *row.integer(values) = changedInteger(row, *row.integer(mutableDefaults()));
            break;
        case PDFSettingKind::ColorComponent: *row.integer(values) = 100 + n; break;
        case PDFSettingKind::Length: *row.length(values) = 12.5f + float(n); break;
        case PDFSettingKind::Text:
        case PDFSettingKind::ProtectedText:
            *row.text(values) =
                QStringLiteral("Αθήνα \"%1\", 1,5; C:\\x\\ =[a] #%2").arg(QLatin1String(row.name)).arg(n);
            break;
        // The empty last name checks that a list keeps an empty entry at its end.
        case PDFSettingKind::NameList:
            *row.names(values) = {QStringLiteral("DejaVu Sans"), QStringLiteral("Ωmega, \"Bold\""), QString()};
            break;
        }
    }
    return values;
}

void ExpectSameStoredValues(const PDFSettingsSnapshot& expected, const PDFSettingsSnapshot& actual, bool withPasswords)
{
    auto& e = const_cast<PDFSettingsSnapshot&>(expected);
    auto& a = const_cast<PDFSettingsSnapshot&>(actual);
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        SCOPED_TRACE(row.name);
        switch (row.kind) {
        case PDFSettingKind::Integer:
        case PDFSettingKind::ColorComponent: EXPECT_EQ(*row.integer(a), *row.integer(e)); break;
        case PDFSettingKind::Length: EXPECT_FLOAT_EQ(*row.length(a), *row.length(e)); break;
        case PDFSettingKind::ProtectedText:
            if (withPasswords) {
                EXPECT_EQ(*row.text(a), *row.text(e));
            }
            break;
        case PDFSettingKind::Text: EXPECT_EQ(*row.text(a), *row.text(e)); break;
        case PDFSettingKind::NameList: EXPECT_EQ(*row.names(a), *row.names(e)); break;
        }
    }
}

// Pages are numbered from 0 without gaps, which the cast relies on. The store is flushed once,
// after the last page.
void SaveEveryPage(CProfileStore& store, PDFSettingsSnapshot values, IPasswordProtector* protector)
{
    for (int i = 0; i < kPDFSettingsPageCount; ++i) {
        const auto page = PDFSettingsPage(i);
        CPDFSettingsProfile::Save(store, page, CPDFSettingsTable::Section(page), CPDFSettingsTable::Prefix(page),
                                  protector, values);
    }
    store.Flush();
}

PDFSettingsSnapshot LoadEveryPage(const CProfileStore& store, IPasswordProtector* protector)
{
    // Starts from a default-constructed snapshot, so a value the load doesn't touch keeps its
    // initial one.
    PDFSettingsSnapshot values;
    for (int i = 0; i < kPDFSettingsPageCount; ++i) {
        const auto page = PDFSettingsPage(i);
        CPDFSettingsProfile::Load(store, page, CPDFSettingsTable::Section(page), CPDFSettingsTable::Prefix(page),
                                  protector, values);
    }
    return values;
}
