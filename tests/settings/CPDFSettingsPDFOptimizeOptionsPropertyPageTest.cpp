/*
 * Checks the one switch of the PDF optimizing page: Cancel drops a change, OK commits it, and a
 * save carries it into a second sheet loaded from the profile.
 */
#include "settings/CPDFSettingsPDFOptimizeOptionsPropertyPage.h"

#include "settings/CPDFSettingsPropertySheet.h"
#include "SheetDriver.h"

#include <gtest/gtest.h>

namespace {

class OptimizeTest : public SheetPageTest
{
protected:
    OptimizeTest()
        : SheetPageTest(QStringLiteral("PDF Optimizing"))
    {
    }
    CPDFSettingsPDFOptimizeOptionsPropertyPage* page() const { return sheet.GetPDFOptimizeOptionsPropertyPage(); }
    const QString box = QStringLiteral("Enable optimizing destination PDF document for \"fast web viewing\"");
};

} // namespace

TEST_F(OptimizeTest, TheSwitchCommitsOnOkOnlyAndSurvivesASave)
{
    EXPECT_FALSE(run->button(box)->isChecked());
    run->check(box, true);
    run->cancel();
    EXPECT_EQ(page()->Committed().OptimizePDFForFastWebViewEnabled, 0);
    reopen();
    EXPECT_FALSE(run->button(box)->isChecked());
    run->check(box, true);
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->Committed().OptimizePDFForFastWebViewEnabled, 1);
    // OK changes only the committed values held by this sheet. The next sheet reads the profile,
    // so it can see the switch only after this call.
    sheet.SavePDFSettings();
    CPDFSettingsPropertySheet next;
    next.LoadPDFSettings();
    SheetDriver again(next);
    ASSERT_TRUE(again.open(QStringLiteral("PDF Optimizing")));
    EXPECT_TRUE(again.button(box)->isChecked());
}
