/*
 * Drives the tools window through its tabs, keys and buttons, and checks what stays on screen,
 * what is remembered and which files a job writes. The fixture supplies the window, the source and
 * output folders and a record of the messages shown. A test that runs a job fills a page's list,
 * then sets the destination, then starts the job, and reads the output folder once the click has
 * returned. Always on top is checked twice: by the window's own answers and by the state the
 * window manager holds.
 */
#include "filelists/CFileListModel.h"
#include "PdfCheck.h"
#include "ToolPageFixture.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolSourceList.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>

namespace {

using Page = CPDFToolsPropertySheet::Page;

// The titles are compared as a whole list, so a missing, extra or misplaced tab fails along with a
// renamed one.
TEST_F(ToolPageFixture, TabsScrollInCommandOrderAndNoButtonIsADefault)
{
    QTabWidget* tabs = sheet->Tabs();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("PDF Merger"), QStringLiteral("PDF Splitter"),
                                   QStringLiteral("PDF Page Extractor"), QStringLiteral("PDF Page Remover"),
                                   QStringLiteral("PDF Document Info Finder")}));
    EXPECT_TRUE(tabs->usesScrollButtons());
    EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Qt turns autoDefault on for push buttons inside a QDialog, and Return may then press such a
    // button. Both flags must be off, so a newly added button has to clear autoDefault too.
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        // The window's own buttons; its dialogs are windows of their own.
        if (button->window() != sheet.get())
            continue;
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
}

// The merger gets two sources and a full destination first, so that a button pressed by accident
// would have a job to start. With an empty page the empty output folder would prove little.
TEST_F(ToolPageFixture, ReturnOnAToolPagePressesNothingAndHidesNothing)
{
    CPDFToolPage& merger = page(Page::MergerPage);
    addFiles(merger, {makePdf(QStringLiteral("a.pdf"), 1), makePdf(QStringLiteral("b.pdf"), 1)});
    setDestination(merger, QStringLiteral("m"), out);
    for (const char* field : {"name", "location"})
        QTest::keyClick(edit(&merger, field), Qt::Key_Return);
    // Return went to the fields; the keypad's Enter goes to the window itself, which is a separate
    // key and a separate receiver.
    QTest::keyClick(sheet.get(), Qt::Key_Enter);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(prompts->requests().isEmpty());
    EXPECT_TRUE(dir.fileNames(QStringLiteral("out")).isEmpty());
}

// One page is filled once, then the window is hidden in three ways: by its ok button, by Escape
// and by closing it. After each the same four values must still be there, so a loss in one pass
// also shows in the later ones.
TEST_F(ToolPageFixture, HidingKeepsListsTextsAndOptions)
{
    CPDFToolPage& remover = page(Page::PageRemoverPage);
    addFiles(remover, {makePdf(QStringLiteral("a.pdf"), 3)});
    setDestination(remover, QStringLiteral("pre"), out);
    CPDFToolOptionsDialog* options = remover.GetOptionsDialog();
    click(&remover, "options");
    edit(options, "toPage")->setText(QStringLiteral("2"));
    click(options, "ok");
    const std::function<void()> hides[] = {[this] { click(sheet.get(), "ok"); },
                                           [this] { QTest::keyClick(sheet.get(), Qt::Key_Escape); },
                                           [this] { sheet->close(); }};
    for (const auto& hide : hides) {
        hide();
        EXPECT_FALSE(sheet->isVisible());
        // Going by way of the splitter makes the remover's page be left and entered again before
        // its values are read.
        sheet->ShowPage(Page::SplitterPage);
        sheet->ShowPage(Page::PageRemoverPage);
        EXPECT_EQ(remover.GetSourceItems(true).size(), 1u);
        EXPECT_EQ(edit(&remover, "name")->text(), QStringLiteral("pre"));
        EXPECT_EQ(edit(&remover, "location")->text(), out);
        // Reads the committed options and not the dialog's field, so the 2 must have been taken
        // over by ok.
        EXPECT_EQ(options->Committed().ToPage, 2);
    }
}

TEST_F(ToolPageFixture, AlwaysOnTopHoldsAfterTheOptionsDialogAndAJob)
{
    sheet->AlwaysOnTopBox()->click();
    ASSERT_TRUE(sheet->IsAlwaysOnTop());
    CPDFToolPage& splitter = page(Page::SplitterPage);
    click(&splitter, "options");
    EXPECT_TRUE(sheet->AlwaysOnTopBox()->isChecked());
    // The options dialog is cancelled before the page is used again; the splitter therefore runs
    // with the options it had.
    click(splitter.GetOptionsDialog(), "cancel");
    addFiles(splitter, {makePdf(QStringLiteral("a.pdf"), 2)});
    setDestination(splitter, QString(), out);
    click(&splitter, "startAll");
    // The empty name adds no prefix, and the two pages stay together in one part, so the result is
    // a_1.pdf with 2 pages.
    EXPECT_EQ(PdfCheck::pageCount(out + QStringLiteral("/a_1.pdf")), 2);
    EXPECT_TRUE(sheet->AlwaysOnTopBox()->isChecked());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->AreToolsEnabled());
    sheet->AlwaysOnTopBox()->click();
    EXPECT_FALSE(sheet->IsAlwaysOnTop());
    // Changing a window's flags through setWindowFlags hides it in Qt, so visibility is checked
    // again after the box is cleared.
    EXPECT_TRUE(sheet->isVisible());
}

// Fault guarded: the options dialog and a job took "Always on top" away
// from the window for good, while the box stayed ticked.
TEST_F(ToolPageFixture, AlwaysOnTopIsKeptByTheWindowManagerThroughTheOptionsDialogAndAJob)
{
    // Without a usable window manager nobody would maintain the state read below, so the test is
    // skipped with the reason and does not fail.
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    // Polls until the presence of the ABOVE state equals the wanted value, and gives false if that
    // never happens in time. The window manager is another process, so its answer comes some time
    // after the click.
    const auto keptAbove = [this](bool wanted) {
        return UserInput::waitFor([&] {
            return WindowManager::netWmState(WindowManager::id(sheet.get()))
                       .contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
                   == wanted;
        });
    };
    // The window manager must have taken the window into its stacking list before the box is
    // clicked, or there would be no managed window to keep above.
    ASSERT_TRUE(
        UserInput::waitFor([this] { return WindowManager::stacking().contains(WindowManager::id(sheet.get())); }));
    ASSERT_TRUE(UserInput::clickForReal(sheet->AlwaysOnTopBox()));
    ASSERT_TRUE(keptAbove(true))
        << WindowManager::property(WindowManager::id(sheet.get()), QStringLiteral("_NET_WM_STATE")).toStdString();
    CPDFToolPage& splitter = page(Page::SplitterPage);
    click(&splitter, "options");
    EXPECT_TRUE(keptAbove(true)) << "while the options dialog is open";
    click(splitter.GetOptionsDialog(), "cancel");
    addFiles(splitter, {makePdf(QStringLiteral("a.pdf"), 2)});
    setDestination(splitter, QString(), out);
    click(&splitter, "startAll");
    EXPECT_EQ(PdfCheck::pageCount(out + QStringLiteral("/a_1.pdf")), 2);
    EXPECT_TRUE(keptAbove(true)) << "after the job";
    ASSERT_TRUE(UserInput::clickForReal(sheet->AlwaysOnTopBox()));
    EXPECT_TRUE(keptAbove(false))
        << WindowManager::property(WindowManager::id(sheet.get()), QStringLiteral("_NET_WM_STATE")).toStdString();
}

// Each kind of list sorts by its own state; the list's Build commands
// start its own page's job.
TEST_F(ToolPageFixture, EachSourceListKeepsItsOwnSortStateAndStartsItsPage)
{
    // The casts are unchecked: both pages must hand out a CPDFToolSourceList.
    auto& merger = *static_cast<CPDFToolSourceList*>(page(Page::MergerPage).GetSourceFileListView());
    auto& splitter = *static_cast<CPDFToolSourceList*>(page(Page::SplitterPage).GetSourceFileListView());
    EXPECT_EQ(merger.ListCtrl()->objectName().toStdString(), "CDragDropFileListViewForPDFMerger");
    // The files go in as b, a, against the order of names, so that a sort is visible. The splitter
    // gets the same two files by path, as makePdf has already written them to the source folder.
    addFiles(page(Page::MergerPage), {makePdf(QStringLiteral("b.pdf"), 1), makePdf(QStringLiteral("a.pdf"), 1)});
    addFiles(page(Page::SplitterPage), {src + QStringLiteral("/b.pdf"), src + QStringLiteral("/a.pdf")});
    merger.RunCommand(ListCmd::SortByName);
    EXPECT_EQ(merger.Model()->Item(0).FileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(splitter.Model()->Item(0).FileName, QStringLiteral("b.pdf"));
    // A column of -1 means that no sort is active. The state is kept per tool kind outside the
    // lists, so the merger's is reset below and does not reach later tests.
    EXPECT_NE(CPDFToolSourceList::SortStateOf(PDFToolKind::Merge).ActiveColumn(), -1);
    EXPECT_EQ(CPDFToolSourceList::SortStateOf(PDFToolKind::Split).ActiveColumn(), -1);
    CPDFToolSourceList::SortStateOf(PDFToolKind::Merge).Reset();

    setDestination(page(Page::SplitterPage), QString(), out);
    // Row 1 of the unsorted splitter is a.pdf, so a_1.pdf alone is expected. Had the merger's sort
    // reached this list, row 1 would be b.pdf and the result b_1.pdf.
    splitter.SelectRows({1});
    EXPECT_TRUE(splitter.RunCommand(ListCmd::BuildSelected));
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("a_1.pdf")});
}

} // namespace
