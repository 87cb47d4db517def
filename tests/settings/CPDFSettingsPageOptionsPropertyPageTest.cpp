/*
 * Drives the page size, margin and images-per-page controls and checks the preview, unit
 * conversion, number format, arrow steps and the refusals of OK. PageOptionsTest opens the page
 * and offers short readers for the fields and the preview. The single tests change a control and
 * look at the text that follows from it, while the table at the end pairs an input function with
 * the message and caption OK must produce. Numbers typed into fields count in the unit selected at
 * that moment, so the unit has to be chosen before the value.
 */
#include "settings/CPDFSettingsPageOptionsPropertyPage.h"

#include "settings/CSpinArrows.h"

#include "platform/CProfileStore.h"
#include "ScriptedPrompts.h"
#include "SettingsPageFixture.h"
#include "TempProfile.h"

#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kWidth = QStringLiteral("PageSizeCustomWidth");
const QString kHeight = QStringLiteral("PageSizeCustomHeight");
const QString kUnits = QStringLiteral("PageSizeUnits");
const QString kStandard = QStringLiteral("PageSizeStandard");
const QString kImages = QStringLiteral("ImagesPerPageImages");

class PageOptionsTest : public SheetPageTest
{
protected:
    PageOptionsTest()
        : SheetPageTest(QStringLiteral("Page Options"))
    {
    }
    QString preview() const { return run->page()->findChild<QLabel*>(QStringLiteral("PageSizePreview"))->text(); }
    QString field(const QString& name) const { return run->edit(name)->text(); }
    // Writes all four margins. Leaving out top and bottom sets them to 0 instead of keeping what
    // they held.
    void margins(const QString& left, const QString& right, const QString& top = QStringLiteral("0"),
                 const QString& bottom = QStringLiteral("0"))
    {
        run->type(QStringLiteral("PageSizeMarginLeft"), left);
        run->type(QStringLiteral("PageSizeMarginRight"), right);
        run->type(QStringLiteral("PageSizeMarginTop"), top);
        run->type(QStringLiteral("PageSizeMarginBottom"), bottom);
    }
};

} // namespace

TEST_F(PageOptionsTest, AFirstRunShowsLetterInInches)
{
    EXPECT_TRUE(run->button(QStringLiteral("Standard:"))->isChecked());
    EXPECT_EQ(run->combo(kStandard)->currentText(), QStringLiteral("Letter"));
    EXPECT_EQ(run->combo(kUnits)->currentText(), QStringLiteral("Inches"));
    // The custom width has a value even while a standard size is selected; the field is merely
    // disabled. Nothing has been converted yet, so it reads 2 and not 2.000.
    EXPECT_EQ(field(kWidth), QStringLiteral("2"));
    EXPECT_FALSE(run->edit(kWidth)->isEnabled());
    EXPECT_EQ(run->combo(kImages)->currentText(), QStringLiteral("1 page"));
    EXPECT_EQ(preview(), QStringLiteral("Letter: 8.500 x 11.000"));
}

TEST_F(PageOptionsTest, AutoSizeDisablesTheLayoutAndSkipsItsChecks)
{
    run->choose(kStandard, 0);
    EXPECT_EQ(preview(), QStringLiteral("Adjust to image size automatically"));
    EXPECT_FALSE(run->edit(QStringLiteral("PageSizeMarginTop"))->isEnabled());
    EXPECT_FALSE(run->combo(kUnits)->isEnabled());
    EXPECT_FALSE(run->combo(kImages)->isEnabled());
    // Left and right add up to 200 inches, far more than a standard page is wide. OK still passes,
    // because with automatic size there is no fixed width to hold them against.
    margins(QStringLiteral("100"), QStringLiteral("100"));
    EXPECT_TRUE(run->ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(PageOptionsTest, SwitchingUnitsConvertsTheFieldsBothWays)
{
    run->check(QStringLiteral("Custom"), true);
    // Gives a margin along with the default width of 2, so the conversion is seen on both kinds of
    // field. In millimeters 2 becomes 2 x 25.4 = 50.8 and 0.5 becomes 12.7, with one decimal; back
    // in inches they read 2.000 and 0.500, with three.
    run->type(QStringLiteral("PageSizeMarginLeft"), QStringLiteral("0.5"));
    run->choose(kUnits, Millimeters);
    EXPECT_EQ(field(kWidth), QStringLiteral("50.8"));
    EXPECT_EQ(field(QStringLiteral("PageSizeMarginLeft")), QStringLiteral("12.7"));
    EXPECT_EQ(preview(), QStringLiteral("Custom Size: 50.8 x 50.8"));
    run->choose(kUnits, Inches);
    EXPECT_EQ(field(kWidth), QStringLiteral("2.000"));
    EXPECT_EQ(field(QStringLiteral("PageSizeMarginLeft")), QStringLiteral("0.500"));
}

TEST_F(PageOptionsTest, UnderAGermanLocaleFieldsAndPreviewUseTheDecimalComma)
{
    // The destructor puts the default locale back to C even when an assertion ends the test early;
    // otherwise later tests would expect a decimal point and get a comma.
    struct German {
        German() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~German() { QLocale::setDefault(QLocale::c()); }
    } german;
    // Opens the page anew so that it is built with the German locale already in force.
    reopen();
    run->check(QStringLiteral("Custom"), true);
    run->choose(kUnits, Millimeters);
    EXPECT_EQ(field(kWidth), QStringLiteral("50,8"));
    run->type(kWidth, QStringLiteral("12,5"));
    run->type(kHeight, QStringLiteral("12.5")); // a group separator, never a point
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter a number.")});
    // Only the height was at fault: with it replaced, the same OK accepts 12,5 as the width and
    // commits 12.5.
    run->type(kHeight, QStringLiteral("20"));
    EXPECT_TRUE(run->ok());
    EXPECT_FLOAT_EQ(sheet.GetPageOptionsPropertyPage()->Committed().PageSizeCustomWidth, 12.5f);
}

// An arrow moves by 1, and a step that would leave the permitted range is not taken. The field is
// still rewritten with three decimals, so 1 becomes 1.000 without changing its value.
TEST_F(PageOptionsTest, TheSpinsStepAsTheFieldAllows)
{
    run->check(QStringLiteral("Custom"), true);
    QList<CSpinArrows*> spins = run->page()->findChildren<CSpinArrows*>();
    ASSERT_EQ(spins.size(), 6); // width, height, then the four margins
    run->type(kWidth, QStringLiteral("1.5"));
    // From 1.5 one step down gives 0.5, still above the minimum page size. From 1 it would give 0,
    // which is no valid width, so the value stays.
    spins[0]->DownButton()->click();
    EXPECT_EQ(field(kWidth), QStringLiteral("0.500"));
    run->type(kWidth, QStringLiteral("1"));
    spins[0]->DownButton()->click();
    EXPECT_EQ(field(kWidth), QStringLiteral("1.000"));
    spins[0]->UpButton()->click();
    EXPECT_EQ(field(kWidth), QStringLiteral("2.000"));
    run->type(QStringLiteral("PageSizeMarginTop"), QStringLiteral("1"));
    // A margin may be 0, unlike a width, so 1 goes down to 0.000. From 0.5 the step would end at
    // -0.5 and is not taken.
    spins[2]->DownButton()->click();
    EXPECT_EQ(field(QStringLiteral("PageSizeMarginTop")), QStringLiteral("0.000"));
    run->type(QStringLiteral("PageSizeMarginTop"), QStringLiteral("0.5"));
    spins[2]->DownButton()->click();
    EXPECT_EQ(field(QStringLiteral("PageSizeMarginTop")), QStringLiteral("0.500"));
}

struct PageCheckCase {
    const char* name;
    // Runs on a freshly opened page and leaves it ready for OK; the order of its steps matters
    // where it changes units.
    std::function<void(SheetDriver&)> input;
    const char* message; // empty: OK passes
    const char* caption;
};

class PageOptionsCheckTable : public PageOptionsTest, public ::testing::WithParamInterface<PageCheckCase>
{
};

// The table also holds a case that passes: its empty message tells ExpectOkOutcome() that OK must
// succeed.
TEST_P(PageOptionsCheckTable, RefusesWithItsMessage)
{
    GetParam().input(*run);
    ExpectOkOutcome(*run, prompts, GetParam().message, QString::fromUtf8(GetParam().caption),
                    QStringLiteral("Page Options"));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, PageOptionsCheckTable,
    ::testing::Values(PageCheckCase{"TooNarrowEvenWhileStandard",
                                    [](SheetDriver& run) {
                                        // The unit comes first, since switching afterwards would
                                        // convert the 1 to 25.4 and make it valid. Letter is still
                                        // selected here, so this shows that the custom width is
                                        // checked even when it is not in use.
                                        run.choose(kUnits, Millimeters);
                                        run.type(kWidth, QStringLiteral("1"));
                                    },
                                    "Page size must between 2mm and 5080mm", "PDF Page Options"},
                      PageCheckCase{"PointsBeyondTheFieldRange",
                                    [](SheetDriver& run) {
                                        // 6000 points are about 83 inches, well below the 200 inch
                                        // limit. The refusal comes from the field's own range,
                                        // which applies to the bare number whatever the unit, and
                                        // so carries another message and caption.
                                        run.check(QStringLiteral("Custom"), true);
                                        run.choose(kUnits, Points);
                                        run.type(kWidth, QStringLiteral("6000"));
                                    },
                                    "Please enter a number between 0 and 5080.", "Velmora PDF Manager (Lite Edition)"},
                      PageCheckCase{"HeightInInchesTooLarge",
                                    [](SheetDriver& run) {
                                        // One inch beyond the limit. The bounds are the millimeter
                                        // ones converted: 2 / 25.4 is about 0.079 and 5080 / 25.4
                                        // is 200.
                                        run.check(QStringLiteral("Custom"), true);
                                        run.type(kHeight, QStringLiteral("201"));
                                    },
                                    "Page size must between 0.079 inches and 200 inches", "PDF Page Options"},
                      PageCheckCase{"A4MarginsAsWideAsThePage",
                                    [](SheetDriver& run) {
                                        // A4 is 210 mm wide and 105 + 105 takes up all of it.
                                        // Margins that leave exactly nothing are refused, not just
                                        // those that overlap.
                                        run.choose(kStandard, 5);
                                        run.choose(kUnits, Millimeters);
                                        run.type(QStringLiteral("PageSizeMarginLeft"), QStringLiteral("105"));
                                        run.type(QStringLiteral("PageSizeMarginRight"), QStringLiteral("105"));
                                    },
                                    "Left or right page margin is invalid, please enter again!", "PDF Page Options"},
                      PageCheckCase{"TopAndBottomTooHigh",
                                    [](SheetDriver& run) {
                                        // The same boundary for the height: 6 + 5 equals the 11
                                        // inches of Letter, the size a fresh page starts with.
                                        run.type(QStringLiteral("PageSizeMarginTop"), QStringLiteral("6"));
                                        run.type(QStringLiteral("PageSizeMarginBottom"), QStringLiteral("5"));
                                    },
                                    "Top or bottom page margin is invalid, please enter again!", "PDF Page Options"},
                      PageCheckCase{"ThirtyTwoOnLetterFit", [](SheetDriver& run) { run.choose(kImages, 11); }, "", ""},
                      PageCheckCase{"ThirtyTwoBetweenWideMarginsDoNot",
                                    [](SheetDriver& run) {
                                        // The margins take 7.8 of the 8.5 inches, so they pass the
                                        // margin check, but the remaining 0.7 inches are too
                                        // narrow for 32 images. The case before, with the same
                                        // choice and default margins, shows that the margins make
                                        // the difference.
                                        run.choose(kImages, 11);
                                        run.type(QStringLiteral("PageSizeMarginLeft"), QStringLiteral("3.9"));
                                        run.type(QStringLiteral("PageSizeMarginRight"), QStringLiteral("3.9"));
                                    },
                                    "Current page size and page margin settings is not suitable\n"
                                    "for your \"Images per Page\" setting, you can:\n"
                                    "(1) Increase current page size, or decrease page margins.\n"
                                    "(2) Decrease quantities of image you want to place on one PDF page.",
                                    "PDF Page Options"}),
    [](const auto& info) { return std::string(info.param.name); });
