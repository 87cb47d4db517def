// The main window holds the PDF tools window: the Tools commands show it
// on their page, and its "Always on top" lives in "PDFTools\General".

#include "CCommandTable.h"
#include "CDefaultSettingsHost.h"
#include "CMainFrame.h"
#include "CPDFToolsPropertySheet.h"
#include "CommandIds.h"
#include "TempProfile.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTest>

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
        EXPECT_FALSE(sheet->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTest::mouseClick(sheet->AlwaysOnTopBox(), Qt::LeftButton);
        EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(sheet->isVisible());
        frame.close();
    }
    profile.reopen();
    EXPECT_EQ(profile.store().GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), -1),
              1);
    {
        CMainFrame frame(AppStartMode::Normal, &settings);
        CPDFToolsPropertySheet* sheet = frame.GetPDFToolsSheet();
        EXPECT_TRUE(sheet->IsAlwaysOnTop());
        EXPECT_TRUE(sheet->AlwaysOnTopBox()->isChecked());
        EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Written at every close, also when the window was never opened.
        profile.store().WriteProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), 7);
        frame.close();
    }
    EXPECT_EQ(profile.store().GetProfileInt(QStringLiteral("PDFTools\\General"), QStringLiteral("General_AlwaysOnTop"), -1),
              1);
}

} // namespace
