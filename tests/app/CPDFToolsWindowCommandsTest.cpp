// The main window holds the PDF tools window: the Tools commands show it
// on their page, and its "Always on top" lives in "PDFTools\General".
// The window manager's side of "Always on top" needs an X server; ctest runs
// those tests there too (velmora_app_tools_window_xvfb).

#include "app/frame/CCommandTable.h"
#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "TempProfile.h"
#include "tools/CPDFToolsPropertySheet.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ScriptedPrompts.h"
#include "tools/CPDFToolPage.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CPDFToolsWindowCommandsTest : public testing::Test
{
protected:
    TempProfile profile;
    CDefaultSettingsHost settings;
};

TEST_F(CPDFToolsWindowCommandsTest, EachToolsCommandShowsItsPage)
{
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
    const std::pair<int, int> commands[] = {{Cmd::ToolsPageRemover, 3},
                                            {Cmd::ToolsMerger, 0},
                                            {Cmd::ToolsSplitter, 1},
                                            {Cmd::ToolsDocInfoFinder, 4},
                                            {Cmd::ToolsPageExtractor, 2}};
    for (const auto& [id, tab] : commands) {
        EXPECT_TRUE(frame.Commands().IsEnabled(id)) << id;
        EXPECT_TRUE(frame.RunCommand(id)) << id;
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->Tabs()->currentIndex(), tab) << id;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("PDF Tools (Velmora PDF Manager)"));
    }
    // Closing hides it: the next command shows the same window again.
    sheet->close();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(frame.RunCommand(Cmd::ToolsMerger));
    EXPECT_TRUE(sheet->isVisible());
    frame.close();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(CPDFToolsWindowCommandsTest, AlwaysOnTopIsKeptForTheNextStart)
{
    {
        CMainFrame frame(AppStartMode::Normal, &settings);
        frame.show();
        CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
        EXPECT_FALSE(sheet->IsAlwaysOnTop());
        frame.RunCommand(Cmd::ToolsSplitter);
        EXPECT_FALSE(sheet->AlwaysOnTopBox()->isChecked());
        QTest::mouseClick(sheet->AlwaysOnTopBox(), Qt::LeftButton);
        EXPECT_TRUE(sheet->AlwaysOnTopBox()->isChecked());
        EXPECT_TRUE(sheet->isVisible());
        frame.close();
    }
    profile.reopen();
    EXPECT_EQ(
        profile.store().GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), -1),
        1);
    {
        CMainFrame frame(AppStartMode::Normal, &settings);
        CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
        EXPECT_TRUE(sheet->IsAlwaysOnTop());
        EXPECT_TRUE(sheet->AlwaysOnTopBox()->isChecked());
        // Written at every close, also when the window was never opened.
        profile.store().WriteProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), 7);
        frame.close();
    }
    EXPECT_EQ(
        profile.store().GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), -1),
        1);
}

const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");

QString stateLine(QWidget* window)
{
    return WindowManager::property(WindowManager::id(window), QStringLiteral("_NET_WM_STATE"));
}

// Whether the window manager has taken the window over (it is in its stacking list).
bool managed(QWidget* window)
{
    return UserInput::waitFor([window] { return WindowManager::stacking().contains(WindowManager::id(window)); });
}

// Whether the window manager keeps the window above the others, once it has
// settled on `wanted`.
bool keptAbove(QWidget* window, bool wanted)
{
    return UserInput::waitFor(
        [&] { return WindowManager::netWmState(WindowManager::id(window)).contains(kAbove) == wanted; });
}

// A real click on a part of `other` that `tools` does not cover, and the wait
// until the window manager has made it the active window.
bool clickBeside(QWidget* other, QWidget* tools)
{
    const QRect covered = tools->frameGeometry();
    for (const QPoint at : {QPoint(other->width() - 20, other->height() / 2),
                            QPoint(other->width() / 2, other->height() - 20), QPoint(20, other->height() - 20)}) {
        if (covered.contains(other->mapToGlobal(at)))
            continue;
        return UserInput::clickForReal(other, at)
               && UserInput::waitFor([other] { return WindowManager::activeWindow() == WindowManager::id(other); });
    }
    return false;
}

// Fault guarded: "Always on top" only ticked the box; a window clicked
// beside the tools window covered it all the same.
TEST_F(CPDFToolsWindowCommandsTest, AlwaysOnTopKeepsTheWindowAboveAClickedWindow)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    auto openTools = [&](CMainFrame& frame) {
        frame.setGeometry(10, 40, 500, 400);
        frame.show();
        ASSERT_TRUE(managed(&frame));
        ASSERT_TRUE(frame.RunCommand(Cmd::ToolsSplitter));
        CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
        ASSERT_TRUE(managed(sheet));
        // Over the tools window's right part; the "Always on top" box left clear.
        const QRect tools = sheet->frameGeometry();
        other.setGeometry(tools.right() - 150, tools.top() + 80, 400, 300);
        other.show();
        ASSERT_TRUE(managed(&other));
    };
    auto expectAboveAfterAClickBeside = [&](CPDFToolsPropertySheet* sheet, bool above) {
        ASSERT_TRUE(clickBeside(&other, sheet));
        const quint64 tools = WindowManager::id(sheet);
        const quint64 clicked = WindowManager::id(&other);
        EXPECT_TRUE(above ? WindowManager::above(tools, clicked) : WindowManager::above(clicked, tools))
            << (above ? "the clicked window covers the tools window" : "the tools window stays above") << ", "
            << stateLine(sheet).toStdString();
    };
    {
        CMainFrame frame(AppStartMode::Normal, &settings);
        ASSERT_NO_FATAL_FAILURE(openTools(frame));
        CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
        EXPECT_TRUE(keptAbove(sheet, false)) << stateLine(sheet).toStdString();
        ASSERT_NO_FATAL_FAILURE(expectAboveAfterAClickBeside(sheet, false));

        ASSERT_TRUE(UserInput::clickForReal(sheet->AlwaysOnTopBox()));
        EXPECT_TRUE(keptAbove(sheet, true)) << stateLine(sheet).toStdString();
        ASSERT_NO_FATAL_FAILURE(expectAboveAfterAClickBeside(sheet, true));
        frame.close();
    }
    // On the next start the window opens on top, and unticked it lets others over it.
    other.hide();
    CMainFrame frame(AppStartMode::Normal, &settings);
    ASSERT_NO_FATAL_FAILURE(openTools(frame));
    CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
    EXPECT_TRUE(keptAbove(sheet, true)) << stateLine(sheet).toStdString();
    ASSERT_NO_FATAL_FAILURE(expectAboveAfterAClickBeside(sheet, true));
    ASSERT_TRUE(UserInput::clickForReal(sheet->AlwaysOnTopBox()));
    EXPECT_TRUE(keptAbove(sheet, false)) << stateLine(sheet).toStdString();
    ASSERT_NO_FATAL_FAILURE(expectAboveAfterAClickBeside(sheet, false));
}

QAction* toolsMenuItem(CMainFrame& frame, int id)
{
    for (QAction* top : frame.menuBar()->actions()) {
        for (QAction* item : top->menu() ? top->menu()->actions() : QList<QAction*>{}) {
            if (item->data().toInt() == id)
                return item;
        }
    }
    return nullptr;
}

// The road of a merge as a user takes it: the Tools menu, "&Add Files" in
// its chooser, the destination, "&Merge all PDF".
TEST_F(CPDFToolsWindowCommandsTest, MergeFromTheToolsMenu)
{
    TempDir dir;
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    const QString second = dir.filePath(QStringLiteral("second.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(first, {QSizeF(200, 280), QSizeF(200, 280)}));
    ASSERT_TRUE(ImageFixtures::writePdf(second, {QSizeF(300, 200)}));
    ScriptedPrompts prompts;
    CMainFrame frame(AppStartMode::Normal, &settings);
    frame.show();
    QAction* item = toolsMenuItem(frame, Cmd::ToolsMerger);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("PDF File &Merger..."));
    item->trigger();
    CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
    auto* merger = qobject_cast<CPDFToolPage*>(sheet->Tabs()->currentWidget());
    ASSERT_NE(merger, nullptr);

    bool chooserShown = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooserShown = true;
        chooser->setDirectory(dir.path());
        chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"first.pdf\" \"second.pdf\""));
        static_cast<QDialog*>(chooser)->accept();
    });
    QTest::mouseClick(merger->findChild<QPushButton*>(QStringLiteral("addFiles")), Qt::LeftButton);
    ASSERT_TRUE(chooserShown);
    // The chosen files are read on a worker; their records follow.
    auto* list = merger->findChild<CFileListView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->Model()->IsAdding(); }, 30000));
    merger->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("both"));
    merger->findChild<QLineEdit*>(QStringLiteral("location"))->setText(dir.path());
    QTest::mouseClick(merger->findChild<QPushButton*>(QStringLiteral("startAll")), Qt::LeftButton);

    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Merging source PDF files successful!")});
    const QString both = dir.filePath(QStringLiteral("both.pdf"));
    EXPECT_TRUE(PdfCheck::qpdfCheck(both));
    EXPECT_EQ(PdfCheck::pageSizes(both), (QList<QSizeF>{QSizeF(200, 280), QSizeF(200, 280), QSizeF(300, 200)}));
}

} // namespace
