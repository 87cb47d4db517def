/*
 * Drives the settings property sheet as a user would and checks what ends up committed, shown,
 * prompted for and stored. A SheetWorld owns the sheet with its profile, main frame and prompts,
 * and a SheetDriver then stands for one run of the dialog on that sheet. Edits stay in the pages
 * until OK commits them to the sheet, and the profile gets them at the next SavePDFSettings. The
 * sheet outlives a driver, so a second driver on it shows what an earlier run left behind. Later
 * tests measure the shown dialog and check what a first save writes.
 */
#include "settings/CPDFSettingsPropertySheet.h"

#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsDocumentInfoPropertyPage.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("Title");

// Members are destroyed in reverse order, so the sheet goes before the frame it was given a
// pointer to, and before the directory and profile. The sheet is made in the constructor body,
// when the profile and the prompts already exist.
struct SheetWorld {
    TempProfile profile;
    TempDir dir;
    FakeMainFrame frame;
    std::unique_ptr<CPDFSettingsPropertySheet> sheet;
    ScriptedPrompts prompts;

    explicit SheetWorld(int startPage)
    {
        frame.folder = dir.makeDir(QStringLiteral("listing"));
        sheet = std::make_unique<CPDFSettingsPropertySheet>(startPage);
        sheet->SetMainFrame(&frame);
        // Loading and then saving means that a test starts with a profile that already holds the
        // loaded values. A later check of the store therefore sees a change made by the test, not
        // a first write.
        sheet->LoadPDFSettings();
        sheet->SavePDFSettings();
    }
    // Asks the sheet afresh at each call, so a check after a second save or run doesn't see an old
    // snapshot.
    PDFSettingsSnapshot committed() const { return sheet->GetCommittedSettings(); }
};

} // namespace

// One row of the table: `act` plays the user, `expect` checks afterwards, and both get the same
// world and driver. A failed ASSERT inside `act` returns from that lambda only, so `expect` still
// runs and may report follow-on failures.
struct ScenarioCase {
    const char* name;
    int startPage;
    std::function<void(SheetWorld&, SheetDriver&)> act;
    std::function<void(SheetWorld&, SheetDriver&)> expect;
};

class SheetScenarioTable : public ::testing::TestWithParam<ScenarioCase>
{
};

TEST_P(SheetScenarioTable, CommitsAndRevertsAsTheUserExpects)
{
    SheetWorld world(GetParam().startPage);
    // Declared after the world because it works on the world's sheet: it is destroyed first, while
    // that sheet still exists.
    SheetDriver run(*world.sheet);
    GetParam().act(world, run);
    GetParam().expect(world, run);
}

// The name field becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, SheetScenarioTable,
    ::testing::Values(
        ScenarioCase{"OkCommitsTheOpenedPages", 0,
                     [](SheetWorld&, SheetDriver& run) {
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
                         run.type(kTitle, QStringLiteral("Report"));
                         EXPECT_TRUE(run.ok());
                     },
                     [](SheetWorld& w, SheetDriver&) {
                         EXPECT_EQ(w.committed().DocumentInfo.Title, QStringLiteral("Report"));
                         // OK must not build windows for pages the user never visited.
                         EXPECT_FALSE(w.sheet->GetPDFSecurityPropertyPage()->HasPageWindow());
                     }},
        ScenarioCase{"CancelRevertsEveryOpenedPage", 0,
                     [](SheetWorld&, SheetDriver& run) {
                         // Changes the start page too, so the cancel has two pages to revert:
                         // General here and Document Info below.
                         run.click(QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
                         run.type(kTitle, QStringLiteral("Dropped"));
                         run.cancel();
                     },
                     [](SheetWorld& w, SheetDriver&) {
                         EXPECT_EQ(w.committed().DocumentInfo.Title, QString());
                         EXPECT_EQ(w.committed().General.BuildMode, 0);
                         // A new run on the same sheet shows that the dropped text is gone from
                         // the page as well as from the committed values.
                         SheetDriver again(*w.sheet);
                         ASSERT_TRUE(again.open(QStringLiteral("PDF Document Info")));
                         EXPECT_EQ(again.edit(kTitle)->text(), QString());
                     }},
        ScenarioCase{"TheCloseBoxIsCancel", 0,
                     [](SheetWorld&, SheetDriver& run) {
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
                         run.type(kTitle, QStringLiteral("Dropped"));
                         run.closeBox();
                     },
                     [](SheetWorld& w, SheetDriver&) {
                         EXPECT_EQ(w.committed().DocumentInfo.Title, QString());
                         SheetDriver again(*w.sheet);
                         ASSERT_TRUE(again.open(QStringLiteral("PDF Document Info")));
                         EXPECT_EQ(again.edit(kTitle)->text(), QString());
                     }},
        ScenarioCase{"ASettersValueIsKeptByAnUnopenedPage", 2,
                     [](SheetWorld& w, SheetDriver& run) {
                         // The run started on page 2, so General has no window and no controls
                         // that could override the value set here. OK commits it as it is.
                         w.sheet->GetGeneralPropertyPage()->SetBuildMode(AllToOne);
                         EXPECT_TRUE(run.ok());
                     },
                     [](SheetWorld& w, SheetDriver&) {
                         EXPECT_FALSE(w.sheet->GetGeneralPropertyPage()->HasPageWindow());
                         EXPECT_EQ(w.committed().General.BuildMode, AllToOne);
                     }},
        ScenarioCase{"ASettersValueIsReplacedByAnOpenedPage", 0,
                     [](SheetWorld& w, SheetDriver& run) {
                         // General is the start page, so its window was already made when the
                         // setter runs. At OK the window's untouched controls win, and OneToOne is
                         // committed in place of AllToOne.
                         w.sheet->GetGeneralPropertyPage()->SetBuildMode(AllToOne);
                         EXPECT_TRUE(run.ok());
                     },
                     [](SheetWorld& w, SheetDriver&) { EXPECT_EQ(w.committed().General.BuildMode, OneToOne); }},
        ScenarioCase{"AFailingLaterPageBecomesCurrentAndEarlierPagesCommit", 0,
                     [](SheetWorld&, SheetDriver& run) {
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
                         run.type(kTitle, QStringLiteral("Kept"));
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
                         run.choose(QStringLiteral("SecurityLevel"), 4);
                         // Ticks the box but types no password. Leaving the page is still allowed,
                         // as the next step asserts, and the gap is refused only at OK.
                         run.check(QStringLiteral("User Password (required to open the PDF document)"), true);
                         // Moves off the Security page before OK. Otherwise the check that it is
                         // the active page would hold without the sheet having switched back to
                         // it.
                         ASSERT_TRUE(run.open(QStringLiteral("General")));
                         EXPECT_FALSE(run.ok());
                     },
                     [](SheetWorld& w, SheetDriver& run) {
                         EXPECT_EQ(run.dialog().GetActivePage(), w.sheet->GetPDFSecurityPropertyPage());
                         EXPECT_EQ(w.prompts.texts(), QStringList{QStringLiteral("Please enter user password.")});
                         // A failed OK is not undone as a whole: Document Info was committed
                         // before Security refused, so the title is "Kept" while SecurityLevel is
                         // still 0 although 4 was chosen.
                         EXPECT_EQ(w.committed().DocumentInfo.Title, QStringLiteral("Kept"));
                         EXPECT_EQ(w.committed().Security.SecurityLevel, 0);
                         EXPECT_NE(run.dialog().result(), QDialog::Accepted);
                     }},
        ScenarioCase{"TheProfileWaitsForSavePDFSettings", 0,
                     [](SheetWorld&, SheetDriver& run) {
                         ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
                         run.type(kTitle, QStringLiteral("Saved later"));
                         EXPECT_TRUE(run.ok());
                     },
                     [](SheetWorld& w, SheetDriver&) {
                         const QString section = QStringLiteral("Settings\\DocumentInfo");
                         const QString name = QStringLiteral("DocumentInfo_Title");
                         // OK has changed the committed settings only. The store still has the
                         // empty title until the save below.
                         EXPECT_EQ(w.profile.store().GetProfileString(section, name), QString());
                         w.sheet->SavePDFSettings();
                         EXPECT_EQ(w.profile.store().GetProfileString(section, name), QStringLiteral("Saved later"));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CPDFSettingsPropertySheetTest, ARefusedFieldKeepsItsPageCurrent)
{
    SheetWorld world(0);
    SheetDriver run(*world.sheet);
    ASSERT_TRUE(run.open(QStringLiteral("Page Options")));
    run.check(QStringLiteral("Custom"), true);
    run.type(QStringLiteral("PageSizeCustomWidth"), QStringLiteral("wide"));
    // Text that is not a number is refused on leaving the page, not first at OK, so `open` returns
    // false and the prompt appears once.
    EXPECT_FALSE(run.open(QStringLiteral("General")));
    EXPECT_EQ(run.dialog().GetActivePage()->Caption(), QStringLiteral("Page Options"));
    EXPECT_EQ(world.prompts.texts(), QStringList{QStringLiteral("Please enter a number.")});
    // The list is a widget of its own, and its selection could move to General although the page
    // stayed. Both must name the same page.
    auto* list = run.dialog().findChild<QListWidget*>(QStringLiteral("pageList"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Page Options"));
}

TEST(CPDFSettingsPropertySheetTest, PageWindowsAreMadeOnFirstShowInEachRun)
{
    SheetWorld world(0);
    {
        SheetDriver run(*world.sheet);
        EXPECT_TRUE(world.sheet->GetGeneralPropertyPage()->HasPageWindow());
        EXPECT_FALSE(world.sheet->GetDocumentInfoPropertyPage()->HasPageWindow());
        run.open(QStringLiteral("PDF Document Info"));
        EXPECT_TRUE(world.sheet->GetDocumentInfoPropertyPage()->HasPageWindow());
    }
    // The page objects belong to the sheet and are still there after the run, but their windows
    // went with the driver.
    EXPECT_FALSE(world.sheet->GetDocumentInfoPropertyPage()->HasPageWindow());
    SheetDriver again(*world.sheet);
    EXPECT_FALSE(world.sheet->GetDocumentInfoPropertyPage()->HasPageWindow());
}

// Fault guarded: the sheet grew wider when the Image Layout page was first
// opened. Opened at its own size, it keeps its width on every page.
TEST(CPDFSettingsPropertySheetTest, TheSheetKeepsItsWidthWhenEachPageIsFirstOpened)
{
    SheetWorld world(0);
    SheetDriver run(*world.sheet);
    run.dialog().show();
    // Lets the shown dialog settle first, so that the width taken next is its real one.
    QApplication::processEvents();
    const int width = run.dialog().width();
    auto* captions = run.dialog().findChild<QListWidget*>(QStringLiteral("pageList"));
    for (int row = 0; row < captions->count(); ++row) {
        QTest::mouseClick(captions->viewport(), Qt::LeftButton, {},
                          captions->visualItemRect(captions->item(row)).center());
        QApplication::processEvents();
        // Stops the test if the click did not open the page. The width check would otherwise pass
        // without the page ever having been shown.
        ASSERT_EQ(run.dialog().GetActiveIndex(), row);
        EXPECT_EQ(run.dialog().width(), width) << captions->item(row)->text().toStdString();
    }
    run.cancel();
}

// Fault guarded: the sheet grew 10 px taller when "Page Header & Footer" was
// first opened. Opened at its own size, it keeps its height on every page.
TEST(CPDFSettingsPropertySheetTest, TheSheetKeepsItsHeightWhenEachPageIsFirstOpened)
{
    SheetWorld world(0);
    SheetDriver run(*world.sheet);
    run.dialog().show();
    // With a null receiver this delivers the waiting layout requests of all objects and leaves
    // other kinds of posted events in the queue.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int height = run.dialog().height();
    auto* captions = run.dialog().findChild<QListWidget*>(QStringLiteral("pageList"));
    for (int row = 0; row < captions->count(); ++row) {
        QTest::mouseClick(captions->viewport(), Qt::LeftButton, {},
                          captions->visualItemRect(captions->item(row)).center());
        // The sheet grows, if it does, when its layout takes the new page.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(run.dialog().GetActiveIndex(), row);
        EXPECT_EQ(run.dialog().height(), height) << captions->item(row)->text().toStdString();
    }
    run.cancel();
}

// Fault guarded: the header and footer "Content" and "Web Link" fields
// showed a few letters of a line. Each shows a typical line of 40 characters.
TEST(CPDFSettingsPropertySheetTest, HeaderAndFooterFieldsShowAWholeTypicalLine)
{
    SheetWorld world(0);
    SheetDriver run(*world.sheet);
    run.dialog().show();
    ASSERT_TRUE(run.open(QStringLiteral("Page Header & Footer")));
    QApplication::processEvents();
    const QString line = QStringLiteral("Quarterly report of the Velmora dept. 12");
    // Guards the sample itself: a shorter text put in later would weaken the width check
    // unnoticed.
    ASSERT_EQ(line.size(), 40);
    for (const char* name : {"PageHeaderContent", "PageFooterContent", "PageHeaderWebLink", "PageFooterWebLink"}) {
        QComboBox* field = run.combo(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        field->setEditText(line);
        QLineEdit* edit = field->lineEdit();
        // Measures the inner line edit, not the whole combo box, against the text in the edit's
        // own font, so the limit follows the font in use instead of a fixed pixel count.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(line)) << name;
    }
    run.cancel();
}

TEST(CPDFSettingsPropertySheetTest, AFirstStartThenSaveWritesEveryValue)
{
    SheetWorld world(0); // loads an empty profile and saves it
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        // A name list is looked up by its count entry, the row's name with "Count" added. The
        // other kinds are looked up by the name alone.
        QString name = CPDFSettingsTable::ValueName(row, CPDFSettingsTable::Prefix(row.page));
        if (row.kind == PDFSettingKind::NameList)
            name += QLatin1String("Count");
        // Asks whether the entry exists, not what it holds, because a default may be empty and
        // would read the same as a missing entry.
        EXPECT_TRUE(world.profile.store().HasEntry(CPDFSettingsTable::Section(row.page), name)) << name.toStdString();
    }
    const PDFSettingsSnapshot values = world.committed();
    // These three defaults are not zero, so a snapshot merely filled with zeros would fail here.
    EXPECT_EQ(values.General.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame, 1);
    EXPECT_EQ(values.PageOptions.PageSizeStandard_ComboIndex, 9);
    EXPECT_EQ(values.MultipageTIFF.TIFFConvertModeOptions, 1);
}
