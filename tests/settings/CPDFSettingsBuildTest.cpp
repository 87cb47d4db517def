// A build from values set in the sheet's controls, through the job object,
// checked by qpdf and poppler.

#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "SecretScan.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CSettingsKeyStore.h"
#include "SheetBuildJob.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Six pictures at four to a page fill the first page and half of the second, so the tests see a
// page break and empty cells as well.
const QList<QColor> kColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
// poppler takes a password as the bytes typed, so the one it opens with is ASCII.
const QString kUserPassword = QStringLiteral("Open sesame-7");
// The euro sign takes this password beyond ASCII, so it is handed to qpdf and not to poppler.
const QString kOwnerPassword = QStringLiteral("Besitzer€9");

// Allows for small shifts of colour on the way through the PDF and the renderer. The test colours
// and white differ from one another by 255 in at least one channel, so a tolerance below 40 can't
// mistake one for another.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Gives each test its own profile, folders and source pictures, and records the messages the
// program would show. Tests set values through the sheet, build through the inherited job and then
// look at the files and the recorded prompts.
class SheetBuildTest : public ::testing::Test, protected SheetBuildJob
{
protected:
    void SetUp() override
    {
        frame.folder = dir.makeDir(QStringLiteral("listing"));
        out = dir.makeDir(QStringLiteral("out"));
        list.folder = dir.makeDir(QStringLiteral("src"));
        // The pictures are added in the order of kColours, so the place of a colour on the pages
        // tells which source file landed there.
        for (int i = 0; i < kColours.size(); ++i) {
            QImage image(200, 300, QImage::Format_RGB32);
            image.fill(kColours[i]);
            const QString path = dir.filePath(QStringLiteral("src/%1.png").arg(i));
            ASSERT_TRUE(image.save(path));
            list.add(path);
        }
    }

    // A new sheet reads its values from the profile in use at that moment, so a test that wants
    // another profile must set it up before this call. The sheet gets a pointer to the fixture's
    // frame, which outlives sheets made in a test body.
    std::unique_ptr<CPDFSettingsPropertySheet> makeSheet()
    {
        auto sheet = std::make_unique<CPDFSettingsPropertySheet>();
        sheet->SetMainFrame(&frame);
        sheet->LoadPDFSettings();
        return sheet;
    }

    // Every value the way a user sets it.
    void setInControls(CPDFSettingsPropertySheet& sheet)
    {
        // A failed ASSERT below leaves only this helper, not the test that called it, so the test
        // then goes on with values that were not committed.
        SheetDriver run(sheet);
        run.click(QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
        run.type(QStringLiteral("DestinationPDFFileNameString"), QStringLiteral("album"));
        run.click(QStringLiteral("Set destination PDF file path:"));
        run.type(QStringLiteral("DestinationPDFFilePathString"), out);
        ASSERT_TRUE(run.open(QStringLiteral("Page Options")));
        // The choices are positions in the lists. Together they give what the first test measures:
        // pages of 595 x 842 points, margins in millimetres and four pictures on a page.
        run.choose(QStringLiteral("PageSizeStandard"), 5);
        run.choose(QStringLiteral("PageSizeUnits"), 0);
        for (const char* side : {"Top", "Left", "Bottom", "Right"})
            run.type(QStringLiteral("PageSizeMargin") + QLatin1String(side), QStringLiteral("10"));
        run.choose(QStringLiteral("ImagesPerPageImages"), 3);
        ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
        run.type(QStringLiteral("Title"), QStringLiteral("Ferien 2026"));
        // The comma and the quotes would break a value that is stored or passed on without proper
        // quoting, and the Greek subject one that is cut down to Latin letters.
        run.type(QStringLiteral("Author"), QStringLiteral("Ann, \"the\" photographer"));
        run.type(QStringLiteral("Subject"), QStringLiteral("Αθήνα"));
        run.type(QStringLiteral("Keywords"), QStringLiteral("sea, sun"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
        run.choose(QStringLiteral("SecurityLevel"), Aes_128);
        run.check(QStringLiteral("User Password (required to open the PDF document)"), true);
        run.type(QStringLiteral("UserPassword"), kUserPassword);
        run.type(QStringLiteral("UserPasswordConfirm"), kUserPassword);
        run.type(QStringLiteral("OwnerPassword"), kOwnerPassword);
        run.type(QStringLiteral("OwnerPasswordConfirm"), kOwnerPassword);
        run.check(QStringLiteral("Disable printing"), true);
        // The doubled ampersand is how Qt writes a plain one in a button's label; a single one
        // would mark a shortcut key.
        run.check(QStringLiteral("Disable copying && extracting"), true);
        // Only OK commits what was set in the pages; what the tests build and save afterwards
        // rests on it. If the sheet refuses, its messages explain the failure.
        ASSERT_TRUE(run.ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }

    // Every value set in the controls, passwords included, into the profile.
    void saveFromControls()
    {
        // The sheet is gone when this returns, so later steps find the values in the profile
        // alone.
        auto sheet = makeSheet();
        setInControls(*sheet);
        sheet->SavePDFSettings();
    }

    QString album() const { return out + QStringLiteral("/album.pdf"); }

    // Declared first, so the variable is set before the profile and any sheet exist and is still
    // set when they are destroyed. The test that compares two builds byte for byte depends on it.
    const ScopedEnv deterministic{"VELMORA_PDF_DETERMINISTIC", "1"};
    TempProfile profile;
    TempDir dir;
    QString out;
    FakeMainFrame frame;
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(SheetBuildTest, ValuesSetInTheControlsMakeTheFileTheyDescribe)
{
    auto sheet = makeSheet();
    setInControls(*sheet);
    build(*sheet);
    const QString pdf = album();
    ASSERT_TRUE(QFile::exists(pdf)) << prompts.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(PdfCheck::pageCount(pdf), -1) << "opened without a password";
    QString report;
    // qpdf opens the file with the owner password and the calls to poppler use the user password,
    // so both are shown to work.
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, kOwnerPassword)) << report.toStdString();
    const PdfCheck::Encryption e = PdfCheck::encryption(pdf, kUserPassword);
    ASSERT_TRUE(e.encrypted);
    EXPECT_EQ(e.R, 4);
    EXPECT_EQ(e.streamMethod, QStringLiteral("AESv2"));
    // The fallback is the opposite of the expected answer each time, so a permission missing from
    // the report fails the test instead of passing unnoticed.
    EXPECT_FALSE(e.allowed.value(QStringLiteral("print low resolution"), true));
    EXPECT_FALSE(e.allowed.value(QStringLiteral("extract for any purpose"), true));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("modify other"), false));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("modify annotations"), false));

    const QMap<QString, QString> info = PdfCheck::info(pdf, kUserPassword);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Ferien 2026"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("Ann, \"the\" photographer"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("Αθήνα"));
    EXPECT_EQ(info.value(QStringLiteral("Keywords")), QStringLiteral("sea, sun"));
    ASSERT_EQ(PdfCheck::pageSizes(pdf, kUserPassword), (QList<QSizeF>{QSizeF(595, 842), QSizeF(595, 842)}));

    // Across from top left, 2 x 2 cells between 10 mm margins, 2 % gaps.
    const double margin = 28.3465;
    // The gap is 2 % of the page's width, 11.9 points, so a cell is (595 - 56.693 - 11.9) / 2 =
    // 263.2 points wide. The cell centres then lie at about 160 and 435 points from the left. The
    // height follows the same rule with 842.
    const double cw = (595 - 2 * margin - 0.02 * 595) / 2;
    const double ch = (842 - 2 * margin - 0.02 * 842) / 2;
    const double centreX[] = {margin + cw / 2, 595 - margin - cw / 2};
    const double centreY[] = {margin + ch / 2, 842 - margin - ch / 2}; // rows from the top
    for (int page = 1; page <= 2; ++page) {
        // At 72 dots per inch one pixel is one point, so the centres worked out above serve as
        // pixel positions.
        const QImage rendered = PdfCheck::renderPage(pdf, page, 72, kUserPassword);
        ASSERT_FALSE(rendered.isNull());
        for (int cell = 0; cell < 4; ++cell) {
            // Cells count across and then down: cell 1 of page 2 is picture 4 + 1 = 5, the last
            // one, and cell 2 would be picture 6, which doesn't exist, so the paper must show
            // white.
            const int image = (page - 1) * 4 + cell;
            const QColor seen = rendered.pixelColor(int(centreX[cell % 2]), int(centreY[cell / 2]));
            const QColor expected = image < 6 ? kColours[image] : QColor(Qt::white);
            EXPECT_TRUE(near(seen, expected))
                << "page " << page << " cell " << cell << " " << seen.name().toStdString();
        }
    }
}

TEST_F(SheetBuildTest, NoPasswordStandsInTheClearAnywhere)
{
    auto sheet = makeSheet();
    setInControls(*sheet);
    // The passwords go to each place that keeps them before the search: the profile, a project
    // file and the built PDF.
    sheet->SavePDFSettings();
    const QString project = dir.filePath(QStringLiteral("holiday.vmp"));
    CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
    build(*sheet);
    ASSERT_TRUE(QFile::exists(album()));

    QStringList roots{profile.filePath(), project, album()};
    // The folders for settings, data, cache, running programs and temporary files are searched as
    // well, since a copy left there would be missed by looking at the three files alone. Variables
    // that aren't set are passed over.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            roots << qEnvironmentVariable(name);
    }
    EXPECT_EQ(FilesHoldingSecrets(roots, {kUserPassword, kOwnerPassword}), QStringList());
}

TEST_F(SheetBuildTest, AProjectFileLoadedIntoAFreshProfileBuildsTheSameBytes)
{
    const QString project = dir.filePath(QStringLiteral("holiday.vmp"));
    {
        // This sheet must be gone before the fresh profile is made, so that nothing but the
        // project file carries the values over.
        auto sheet = makeSheet();
        setInControls(*sheet);
        CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
        build(*sheet);
    }
    const QByteArray first = readFileBytes(album());
    ASSERT_FALSE(first.isEmpty());
    // With the first file removed, the bytes compared at the end can only come from the second
    // build.
    QFile::remove(album());

    TempProfile fresh;
    // Made after the fresh profile, so the sheet starts without the values set above and has to
    // get them from the project file.
    auto sheet = makeSheet();
    CPDFSettingsFileCommands(*sheet, nullptr).LoadSettings(project);
    // The whole text is compared: a load that couldn't decrypt a password would add to this
    // message.
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("PDF settings load from file successful."));
    build(*sheet);
    EXPECT_EQ(readFileBytes(album()), first);
}

// A project file from another account: its passwords do not decrypt here,
// load empty, and the build refuses rather than writing a weaker file.
TEST_F(SheetBuildTest, PasswordsOfAnotherAccountLoadEmptyAndTheBuildRefuses)
{
    const QString project = dir.filePath(QStringLiteral("theirs.vmp"));
    {
        auto sheet = makeSheet();
        setInControls(*sheet);
        CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
    }
    QFile::remove(CSettingsKeyStore::KeyFilePath()); // this account's key is not theirs
    TempProfile mine;
    auto sheet = makeSheet();
    CPDFSettingsFileCommands(*sheet, nullptr).LoadSettings(project);
    const SecurityValues security = sheet->GetCommittedSettings().Security;
    // The setting that a user password is wanted survives while the password itself is empty.
    // Building from that pair without a word would leave out the protection the project asks for.
    EXPECT_EQ(security.UserPasswordEnabled, 1);
    EXPECT_EQ(security.UserPassword, QString());
    EXPECT_EQ(security.OwnerPassword, QString());
    // The load says which values did not decrypt, not "successful" alone.
    const QString loaded = prompts.texts().last();
    EXPECT_TRUE(loaded.startsWith(QStringLiteral("PDF settings load from file successful.\n"))) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains(QStringLiteral("could not be decrypted and load empty: user password, user password "
                                               "confirmation, owner password, owner password confirmation")))
        << loaded.toStdString();
    EXPECT_EQ(prompts.requests().last().icon, MessageIcon::Warning);
    // Counted before the build, so the text at this index is the first message the build itself
    // gave.
    const qsizetype before = prompts.requests().size();
    build(*sheet);
    EXPECT_FALSE(QFile::exists(album()));
    ASSERT_GT(prompts.requests().size(), before); // the job said why
    EXPECT_TRUE(prompts.texts().at(before).contains(QStringLiteral("stored, but can't be read now")))
        << prompts.texts().at(before).toStdString();
    // The folder must be quite empty: a refused build leaves no partial or temporary file either.
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList());
}

namespace {

// Reads the four values as the profile holds them, still encrypted, so two results can be compared
// byte for byte. They come in a fixed order, and callers take an empty entry to mean that a
// password was not stored.
QList<QByteArray> storedPasswords(CProfileStore& store)
{
    QList<QByteArray> values;
    for (const char* name : {"UserPassword", "UserPasswordConfirm", "OwnerPassword", "OwnerPasswordConfirm"}) {
        QByteArray stored;
        store.GetProfileBinary(QStringLiteral("Settings\\PDFSecurity"),
                               QStringLiteral("PDFSecurity_") + QLatin1String(name), stored);
        values << stored;
    }
    return values;
}

} // namespace

// One session with the key file moved away: the stored passwords stay as
// they are through OK of the sheet, a saved project file and the close,
// while the page and the build say why they can't be read; with the key
// back, the build uses them.
TEST_F(SheetBuildTest, PasswordsWhoseKeyIsAwayAreKeptForTheNextSession)
{
    // Nothing listens at this address, so no desktop keyring can be reached and the key file is
    // the only source of the key.
    const ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-bus");
    saveFromControls();
    const QList<QByteArray> stored = storedPasswords(profile.store());
    // Without this check, four empty values before and after would compare as equal and the test
    // would prove nothing.
    ASSERT_FALSE(stored.contains(QByteArray()));
    const QString key = CSettingsKeyStore::KeyFilePath();
    ASSERT_TRUE(QFile::rename(key, key + QStringLiteral(".away")));
    const QString project = dir.filePath(QStringLiteral("while-away.vmp"));
    {
        profile.reopen();
        auto sheet = makeSheet();
        EXPECT_EQ(sheet->GetCommittedSettings().Security.UserPassword, QString());
        {
            SheetDriver run(*sheet);
            ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
            const auto* note = run.page()->findChild<QLabel*>(QStringLiteral("UnreadablePasswordsNote"));
            ASSERT_NE(note, nullptr);
            // isVisibleTo() asks whether the note would show if the page did, so the answer
            // doesn't depend on the sheet being on the screen.
            EXPECT_TRUE(note->isVisibleTo(run.page()));
            EXPECT_TRUE(note->text().startsWith(QStringLiteral("The stored passwords can't be read now: the key file")))
                << note->text().toStdString();
            EXPECT_TRUE(note->text().contains(QStringLiteral("is missing"))) << note->text().toStdString();
            EXPECT_EQ(run.edit(QStringLiteral("OwnerPassword"))->placeholderText(),
                      QStringLiteral("(stored, can't be read now)"));
            // A change on the same page makes OK take over the security values while the password
            // boxes are empty. Those empty boxes must not be read as a wish to remove the
            // passwords.
            run.check(QStringLiteral("Disable comments"), true);
            ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
            run.type(QStringLiteral("Title"), QStringLiteral("Changed while away"));
            const qsizetype before = prompts.requests().size();
            ASSERT_TRUE(run.ok()) << prompts.texts().mid(before).join(QLatin1Char('\n')).toStdString();
        }
        // Counted anew, because OK may have added messages of its own since the count above.
        const qsizetype before = prompts.requests().size();
        build(*sheet);
        EXPECT_FALSE(QFile::exists(album()));
        ASSERT_GT(prompts.requests().size(), before);
        const QString said = prompts.texts().at(before);
        EXPECT_TRUE(said.contains(QStringLiteral("stored, but can't be read now: the key file"))) << said.toStdString();
        // Both ways of storing are used while the key is away; the project file is loaded again
        // further down, and the profile is compared at once.
        CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
        sheet->SavePDFSettings();
    }
    profile.reopen();
    // The stored bytes must be the very same, so the passwords were neither emptied nor written
    // anew.
    EXPECT_EQ(storedPasswords(profile.store()), stored);

    ASSERT_TRUE(QFile::rename(key + QStringLiteral(".away"), key));
    // The first round builds from the profile saved while the key was away, the second from the
    // project file loaded into a fresh profile.
    for (const bool fromProject : {false, true}) {
        // Declared before the sheet, so the fresh profile is in place when the sheet reads its
        // values and is destroyed only after it.
        std::unique_ptr<TempProfile> fresh;
        if (fromProject)
            fresh = std::make_unique<TempProfile>();
        auto sheet = makeSheet();
        if (fromProject) {
            CPDFSettingsFileCommands(*sheet, nullptr).LoadSettings(project);
            EXPECT_EQ(prompts.texts().last(), QStringLiteral("PDF settings load from file successful."));
        }
        // This setting and the title below were changed without the key, so they show that keeping
        // the passwords didn't hold back the other values.
        EXPECT_EQ(sheet->GetCommittedSettings().Security.DisableCommentPermission, 1);
        build(*sheet);
        const QString pdf = album();
        ASSERT_TRUE(QFile::exists(pdf)) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, kOwnerPassword)) << report.toStdString();
        EXPECT_TRUE(PdfCheck::encryption(pdf, kUserPassword).encrypted);
        EXPECT_EQ(PdfCheck::info(pdf, kUserPassword).value(QStringLiteral("Title")),
                  QStringLiteral("Changed while away"));
        // Otherwise the second round could find the first round's file and pass without having
        // built one.
        QFile::remove(pdf);
    }
}

// Fault guarded: a password typed while no key could be kept anywhere (the
// key file's folder can't be made, no keyring) removed the stored one. It
// stays as stored, the page says why the new one can't be stored, and the
// new one serves until the program closes.
TEST_F(SheetBuildTest, ANewPasswordThatCannotBeStoredKeepsTheStoredOne)
{
    const ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-bus");
    saveFromControls();
    const QList<QByteArray> stored = storedPasswords(profile.store());
    ASSERT_FALSE(stored.contains(QByteArray()));
    // The key's folder away, and a file in its place: no key can be made
    // there, even by an account that may write anywhere.
    const QString folder = QFileInfo(CSettingsKeyStore::KeyFilePath()).path();
    // The key moves away together with its folder and is not lost: the end of the test puts it
    // back to read the old passwords.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    dir.writeFile(QStringLiteral("in-the-way"), "not a folder");
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("in-the-way")), folder));
    {
        profile.reopen();
        auto sheet = makeSheet();
        {
            SheetDriver run(*sheet);
            ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
            // Each password is typed in both its boxes, so that the sheet has no mismatch to
            // complain of and the only trouble left is storing them.
            for (const char* name : {"UserPassword", "UserPasswordConfirm"})
                run.type(QLatin1String(name), QStringLiteral("New-user-1"));
            for (const char* name : {"OwnerPassword", "OwnerPasswordConfirm"})
                run.type(QLatin1String(name), QStringLiteral("New-owner-2"));
            const qsizetype before = prompts.requests().size();
            ASSERT_TRUE(run.ok());
            // Exactly one message is expected for all four values, which also makes the last text
            // the one that OK gave.
            ASSERT_EQ(prompts.requests().size(), before + 1) << "the user was not told";
            const QString said = prompts.texts().last();
            EXPECT_TRUE(said.startsWith(QStringLiteral("The new passwords can't be stored now: the key file")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("can't be written: its folder can't be made")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("no desktop keyring runs in this session"))) << said.toStdString();
            EXPECT_EQ(prompts.requests().last().icon, MessageIcon::Warning);
        }
        // The sheet goes on with the new password for this session, while the save that follows
        // must leave the old one in the profile.
        EXPECT_EQ(sheet->GetCommittedSettings().Security.UserPassword, QStringLiteral("New-user-1"));
        sheet->SavePDFSettings();
    }
    profile.reopen();
    // Equal to the bytes read at the start: a password that can't be encrypted is not written, and
    // it doesn't clear the value already there.
    EXPECT_EQ(storedPasswords(profile.store()), stored);

    // The file in the way has to go first, as the folder can't take back its name while something
    // else holds it.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    // Equal bytes alone wouldn't show that the stored values can still be used. With the key back,
    // a new sheet must decrypt them to the passwords first set, with no trace of the ones typed in
    // between.
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->GetCommittedSettings().Security.UserPassword, kUserPassword);
    EXPECT_EQ(sheet->GetCommittedSettings().Security.OwnerPassword, kOwnerPassword);
}
