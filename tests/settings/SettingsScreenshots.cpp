// Pictures of the settings sheet for review.
// Built into velmora_settings_screenshots, which ctest does not run; run it with
// VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "EventWait.h"
#include "ScopedEnv.h"
#include "Screenshots.h"
#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsFileProgress.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CSettingsKeyStore.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

namespace {

// The name goes into both the picture's file name and the test's name. GoogleTest takes only
// letters, digits and underscores there and refuses duplicates, hence "de_DE" rather than "de-DE".
struct LocaleCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
};

class SettingsScreenshots : public ::testing::TestWithParam<LocaleCase>
{
protected:
    // The default locale belongs to the whole process, so it is set for each case before the test
    // body builds any widget, and a QLocale() made in the body then follows the case.
    void SetUp() override
    {
        Screenshots::requireFolder();
        QLocale::setDefault(QLocale(GetParam().language, GetParam().territory));
    }
    // Runs even when an ASSERT has ended the body early, so a German case can't leave its decimal
    // commas to the tests after it.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// Two runs over one sheet: the first enters a custom page size and presses OK, the second walks
// the page list and saves a picture of each page. The first dialog is destroyed at the end of its
// block, so the values reach the second only through the sheet.
TEST_P(SettingsScreenshots, EveryPageAtTheSheetsDefaultSize)
{
    TempProfile profile;
    TempDir dir;
    FakeMainFrame frame;
    frame.folder = dir.makeDir(QStringLiteral("Pictures"));
    CPDFSettingsPropertySheet sheet;
    sheet.SetMainFrame(&frame);
    sheet.LoadPDFSettings();
    {
        // Fractions, so a German picture shows its decimal commas.
        SheetDriver setup(sheet);
        setup.open(QStringLiteral("Page Options"));
        setup.check(QStringLiteral("Custom"), true);
        // Typed in the case's own notation, since a fixed "8.5" would not be a German number: 8.5
        // becomes "8.5" in the en case and "8,5" in the de_DE case.
        setup.type(QStringLiteral("PageSizeCustomWidth"), QLocale().toString(8.5));
        setup.type(QStringLiteral("PageSizeCustomHeight"), QLocale().toString(11.25));
        setup.type(QStringLiteral("PageSizeMarginLeft"), QLocale().toString(0.75));
        ASSERT_TRUE(setup.ok());
    }
    SheetDriver run(sheet);
    run.dialog().show();
    run.dialog().resize(run.dialog().sizeHint());
    // The same list SheetDriver::open() searches. Taking the captions from it means a page added
    // to the sheet is pictured without a change here.
    auto* captions = run.dialog().findChild<QListWidget*>(QStringLiteral("pageList"));
    for (int row = 0; row < captions->count(); ++row) {
        const QString caption = captions->item(row)->text();
        ASSERT_TRUE(run.open(caption));
        // Lets the pending layout and paint events of the newly shown page run before its picture
        // is taken.
        QApplication::processEvents();
        QString name = QStringLiteral("settings-%1-%2").arg(caption, QLatin1String(GetParam().name));
        // Each run of characters outside the set becomes one hyphen, so the name suits a file:
        // "settings-Page Header & Footer-en" turns into "settings-Page-Header-Footer-en". The
        // underscore of "de_DE" stays.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-"));
        Screenshots::save(&run.dialog(), name);
    }
    run.cancel();
}

// The header and footer page with a typical 40-character line in its
// fields, at the sheet's own size and on a screen of 800 by 600.
TEST(SettingsScreenshotsHeaderFooter, FortyCharacterContent)
{
    Screenshots::requireFolder();
    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    SheetDriver run(sheet);
    run.dialog().show();
    ASSERT_TRUE(run.open(QStringLiteral("Page Header & Footer")));
    // Exactly 40 characters, as the test's name and the picture names say; keep that length when
    // changing the words.
    const QString line = QStringLiteral("Quarterly report of the Velmora dept. 12");
    for (const char* name : {"PageHeaderContent", "PageFooterContent"})
        run.combo(QString::fromLatin1(name))->setEditText(line);
    for (const char* name : {"PageHeaderWebLink", "PageFooterWebLink"})
        run.combo(QString::fromLatin1(name))->setEditText(QStringLiteral("https://www.example.com/reports/2026/q4"));
    QApplication::processEvents();
    Screenshots::save(&run.dialog(), QStringLiteral("settings-header-footer-40-characters"));
    // boundedTo() takes the smaller of each dimension, so the dialog only shrinks: 900 by 580
    // would ask for 800 by 580. Qt still holds the result to the dialog's minimum size, so a
    // picture can come out larger than asked.
    run.dialog().resize(run.dialog().size().boundedTo(QSize(800, 600)));
    QApplication::processEvents();
    Screenshots::save(&run.dialog(), QStringLiteral("settings-header-footer-40-characters-800x600"));
    run.cancel();
}

// The font embedding page with OpenType and TrueType faces chosen, and the
// header and footer page, each at the sheet's own size and at 800 by 600.
TEST(SettingsScreenshotsFonts, FacesMarkedByKindAndTheSheetsHeight)
{
    Screenshots::requireFolder();
    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    SheetDriver run(sheet);
    run.dialog().show();
    ASSERT_TRUE(run.open(QStringLiteral("Font Embedding")));
    run.check(QStringLiteral("Enable font embedding into destination PDF document"), true);
    // Looked up on the active page, so the Font Embedding page has to be open by now.
    auto* installed = run.page()->findChild<QListWidget*>(QStringLiteral("TrueTypeFonts"));
    // A face that isn't installed matches no item and is passed over, so the picture then shows
    // fewer faces and the test goes on.
    for (const char* face : {"C059", "DejaVu Sans", "Nimbus Roman", "URW Gothic"}) {
        for (QListWidgetItem* item : installed->findItems(QLatin1String(face), Qt::MatchExactly))
            item->setSelected(true);
    }
    run.click(QStringLiteral("Add >>"));
    // Drops whatever selection is left after the click, so that its highlight doesn't cover the
    // rows in the pictures.
    installed->clearSelection();
    // The default QSize() is invalid and stands for the size the dialog already has: that pass
    // skips the resize and adds no suffix. It must come first, because the 800 by 600 of the other
    // pass is not undone.
    for (const QSize& size : {QSize(), QSize(800, 600)}) {
        const QString suffix = size.isValid() ? QStringLiteral("-800x600") : QString();
        if (size.isValid())
            run.dialog().resize(size);
        // Opened again in each pass, since the pass before ended on the header and footer page.
        ASSERT_TRUE(run.open(QStringLiteral("Font Embedding")));
        QApplication::processEvents();
        Screenshots::save(&run.dialog(), QStringLiteral("settings-font-embedding-kinds") + suffix);
        ASSERT_TRUE(run.open(QStringLiteral("Page Header & Footer")));
        QApplication::processEvents();
        Screenshots::save(&run.dialog(), QStringLiteral("settings-header-footer-first-opened") + suffix);
    }
    run.cancel();
}

// The last argument names each case by its locale instead of its index, giving for example
// Locales/SettingsScreenshots.EveryPageAtTheSheetsDefaultSize/de_DE, which can be picked with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Locales, SettingsScreenshots,
                         ::testing::Values(LocaleCase{"en", QLocale::English, QLocale::UnitedStates},
                                           LocaleCase{"de_DE", QLocale::German, QLocale::Germany}),
                         [](const auto& info) { return std::string(info.param.name); });

// The security page in a session that can't reach the key of the stored
// passwords: at the sheet's size and at 800 x 600.
TEST(SettingsScreenshotsSecurity, StoredPasswordsThatCantBeReadNow)
{
    Screenshots::requireFolder();
    TempProfile profile;
    const QString section = QStringLiteral("Settings\\PDFSecurity");
    // Written straight into the store, and before LoadPDFSettings(), which is where the sheet
    // takes its values from the profile.
    profile.store().WriteProfileInt(section, QStringLiteral("PDFSecurity_SecurityLevel"), 4);
    profile.store().WriteProfileInt(section, QStringLiteral("PDFSecurity_UserPasswordEnabled"), 1);
    profile.store().WriteProfileInt(section, QStringLiteral("PDFSecurity_OwnerPasswordEnabled"), 1);
    // The four entries exist but hold filler bytes that no password protector produced, so there
    // is something stored for the load to find and nothing it can turn back into a password.
    for (const char* name : {"UserPassword", "UserPasswordConfirm", "OwnerPassword", "OwnerPasswordConfirm"})
        profile.store().WriteProfileBinary(section, QStringLiteral("PDFSecurity_") + QLatin1String(name),
                                           QByteArray(60, '\x01'));
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    SheetDriver run(sheet);
    run.dialog().show();
    run.dialog().resize(run.dialog().sizeHint());
    ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
    QApplication::processEvents();
    Screenshots::save(&run.dialog(), QStringLiteral("settings-PDF-Security-unreadable"));
    run.dialog().resize(800, 600);
    QApplication::processEvents();
    Screenshots::save(&run.dialog(), QStringLiteral("settings-PDF-Security-unreadable-800x600"));
    run.cancel();
}

// The warning at OK when new passwords can't be stored: no keyring in the
// session and a file where the key's folder should be.
TEST(SettingsScreenshotsSecurity, NewPasswordsThatCantBeStored)
{
    Screenshots::requireFolder();
    TempProfile profile;
    TempDir dir;
    const ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-bus");
    const QString folder = QFileInfo(CSettingsKeyStore::KeyFilePath()).path();
    // An existing key folder is moved aside, not deleted, so that its contents come back at the
    // end of the test.
    const QString away = folder + QStringLiteral(".away");
    const bool hadFolder = QFileInfo::exists(folder);
    if (hadFolder) {
        ASSERT_TRUE(QDir().rename(folder, away));
    }
    // The parent may be missing when there was no key folder yet, and the copy below doesn't
    // create directories.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    // A plain file under the folder's name keeps a directory from being made there. QFile::copy()
    // never overwrites, so the real folder has to be out of the way first.
    ASSERT_TRUE(QFile::copy(dir.writeFile(QStringLiteral("in-the-way"), "not a folder"), folder));
    {
        // The block destroys the dialog and the sheet before the key folder is put back.
        CPDFSettingsPropertySheet sheet;
        sheet.LoadPDFSettings();
        SheetDriver run(sheet);
        run.dialog().show();
        ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
        run.choose(QStringLiteral("SecurityLevel"), 4);
        run.check(QStringLiteral("User Password (required to open the PDF document)"), true);
        for (const char* name : {"UserPassword", "UserPasswordConfirm"})
            run.type(QLatin1String(name), QStringLiteral("New-user-1"));
        for (const char* name : {"OwnerPassword", "OwnerPasswordConfirm"})
            run.type(QLatin1String(name), QStringLiteral("New-owner-2"));
        // Set by the timer's callback, which must be armed before ok(): the box comes up while
        // ok() is running, and the callback is then served by the event loop spinning inside that
        // call.
        bool seen = false;
        // Once the box has laid itself out.
        QTimer::singleShot(200, &run.dialog(), [&] {
            QWidget* box = QApplication::activeModalWidget();
            // The sheet's dialog may itself be the active modal widget, so only another window
            // counts as the warning.
            if (box && box != &run.dialog()) {
                seen = true;
                Screenshots::save(box, QStringLiteral("settings-PDF-Security-cant-be-stored"));
                // Nobody is there to answer the box, so it is closed here to let ok() go on.
                box->close();
            }
        });
        run.ok();
        // EXPECT rather than ASSERT, so that a missing box still lets the clean-up below run.
        EXPECT_TRUE(seen) << "no message box came";
    }
    // The file has to go first, because the folder is renamed back to the same name.
    QFile::remove(folder);
    if (hadFolder)
        QDir().rename(away, folder);
}

// The General page as each of the main window's lists opens it: whose
// destination it shows, at the sheet's own size and at 800 by 600.
TEST(SettingsScreenshotsGeneral, DestinationOfEachList)
{
    Screenshots::requireFolder();
    TempProfile profile;
    TempDir dir;
    FakeMainFrame frame;
    frame.folder = dir.makeDir(QStringLiteral("Pictures from the summer trip"));
    CPDFSettingsPropertySheet sheet;
    sheet.SetMainFrame(&frame);
    sheet.LoadPDFSettings();
    // std::pair deduces const char* for both names although their lengths differ, so the two pairs
    // share one type and can stand in a braced list.
    for (const auto& [list, name] : {std::pair{int(ActiveFileListExplorer), "file-list"},
                                     std::pair{int(ActiveFileListDragDrop), "drag-drop-list"}}) {
        // Set before the driver creates its dialog, so the pages find the right list when they ask
        // the frame. Each list gets a dialog of its own.
        frame.activeList = list;
        SheetDriver run(sheet);
        run.dialog().show();
        ASSERT_TRUE(run.open(QStringLiteral("General")));
        QApplication::processEvents();
        Screenshots::save(&run.dialog(), QStringLiteral("settings-general-%1").arg(QLatin1String(name)));
        run.dialog().resize(run.dialog().size().boundedTo(QSize(800, 600)));
        QApplication::processEvents();
        Screenshots::save(&run.dialog(), QStringLiteral("settings-general-%1-800x600").arg(QLatin1String(name)));
        run.cancel();
    }
}

// A project file's save as it goes, then held by its disk.
TEST(SettingsScreenshotsProjectFile, SaveProgressAndItsWaitForTheDisk)
{
    Screenshots::requireFolder();
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Summer trip.vmp"));
    // Atomic because the hook and the test body use these flags from different threads.
    std::atomic<bool> reached{false};
    std::atomic<bool> letGo{false};
    // Holds the job at its step until letGo is set. This relies on the step running off the GUI
    // thread; on it, the sleep would stop the event loop that the waits below need. The hook must
    // be in place before Start().
    CDiskJob::SetStepHookForTesting([&](const QString&) {
        reached = true;
        while (!letGo)
            QThread::msleep(10);
    });
    CPDFSettingsFileProgress progress(CPDFSettingsFileJob::Save(path, {{QStringLiteral("Title"), QStringLiteral("x")}}),
                                      nullptr);
    progress.Start();
    QProgressDialog* dialog = progress.Dialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, kEventWaitMs));
    Screenshots::save(dialog, QStringLiteral("settings-project-file-save-progress"));
    // The hook is still holding the job, so the label has time to change from progress to waiting.
    // The match is on the English text, so rewording the label means changing it here too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->labelText().startsWith(QStringLiteral("Waiting for the disk")); },
                                kEventWaitMs));
    Screenshots::save(dialog, QStringLiteral("settings-project-file-save-waiting"));
    letGo = true;
    // The job must have ended before the hook is taken away, since the hook refers to local
    // variables of this test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.Job()->Ended(); }, kEventWaitMs));
    CDiskJob::SetStepHookForTesting(nullptr);
}
