/*
 * Checks the image layout page: rotation, position, and the three ways of fitting an image into a
 * page. Free functions set all of the page's values through its controls, read them back and
 * supply an extreme set; a small traits type hands these to the shared round-trip suite. The
 * remaining tests look at which controls are live under each fit option and at the limits of the
 * scaling factor and the custom resolution. The order of input matters there, since a later choice
 * disables fields whose text nevertheless stays and is still checked by OK.
 */
#include "settings/CPDFSettingsImageLayoutPropertyPage.h"

#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CSpinArrows.h"
#include "SettingsPageFixture.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kRotateAll = QStringLiteral("Rotate all files:");
const QString kFactor = QStringLiteral("ImageFitIntoPDFPage_ScalingFactors");
const QString kCustom = QStringLiteral("ImageFitIntoPDFPage_DPISettings_Custom");
const QString kResolution = QStringLiteral("ImageFitIntoPDFPage_DPISettings");
// The order is the meaning: a button's index is the stored fit option, both when setting and when
// reading, so these must not be rearranged.
const QStringList kFitRadios = {QStringLiteral("Scaling automatically:"), QStringLiteral("Fit without scaling:"),
                                QStringLiteral("Set scaling factor:")};

// Sets every value of the page in its controls, as a user would.
void setInControls(SheetDriver& run, const ImageLayoutValues& v)
{
    run.click(v.ImageRotationOptions ? kRotateAll : QStringLiteral("Set rotation degrees individually in file list"));
    run.choose(QStringLiteral("RotationDegreeForAllImage"), v.RotationDegreeForAllImage_ComboIndex);
    run.choose(QStringLiteral("ImagePositionHorizontal"), v.ImagePositionHorizontal_ComboIndex);
    run.choose(QStringLiteral("ImagePositionVertical"), v.ImagePositionVertical_ComboIndex);
    run.choose(QStringLiteral("ImageFitIntoPDFPage_ScalingAuto"), v.ImageFitIntoPDFPage_ScalingAuto_ComboIndex);
    run.choose(QStringLiteral("ImageFitIntoPDFPage_WithoutScaling"), v.ImageFitIntoPDFPage_WithoutScaling_ComboIndex);
    // The factor and resolution controls are live only under this choice, so it is made first
    // whatever option v holds.
    run.click(QStringLiteral("Set scaling factor:"));
    // Chosen before the custom value is typed, because the custom field is enabled only at index
    // 14.
    run.choose(kResolution, v.ImageFitIntoPDFPage_DPISettings_ComboIndex);
    run.type(kFactor, QString::number(v.ImageFitIntoPDFPage_ScalingFactors));
    run.type(kCustom, QString::number(v.ImageFitIntoPDFPage_DPISettings_Custom));
    // Comes last, as the click on "Set scaling factor:" above would otherwise replace the wanted
    // option. With option 0 the fields are disabled again but keep their text.
    run.click(kFitRadios.at(v.ImageFitIntoPDFPageOptions));
}

// What the controls show.
ImageLayoutValues shown(const SheetDriver& run)
{
    ImageLayoutValues v;
    // One button of the pair is enough: if rotating all files is not checked, rotation is set
    // individually, stored as 0.
    v.ImageRotationOptions = run.button(kRotateAll)->isChecked() ? 1 : 0;
    v.RotationDegreeForAllImage_ComboIndex = run.combo(QStringLiteral("RotationDegreeForAllImage"))->currentIndex();
    v.ImagePositionHorizontal_ComboIndex = run.combo(QStringLiteral("ImagePositionHorizontal"))->currentIndex();
    v.ImagePositionVertical_ComboIndex = run.combo(QStringLiteral("ImagePositionVertical"))->currentIndex();
    // The index of the checked button becomes the option; if none were checked, the default from
    // ImageLayoutValues would remain.
    for (int i = 0; i < 3; ++i) {
        if (run.button(kFitRadios[i])->isChecked())
            v.ImageFitIntoPDFPageOptions = i;
    }
    v.ImageFitIntoPDFPage_ScalingAuto_ComboIndex =
        run.combo(QStringLiteral("ImageFitIntoPDFPage_ScalingAuto"))->currentIndex();
    v.ImageFitIntoPDFPage_WithoutScaling_ComboIndex =
        run.combo(QStringLiteral("ImageFitIntoPDFPage_WithoutScaling"))->currentIndex();
    v.ImageFitIntoPDFPage_DPISettings_ComboIndex = run.combo(kResolution)->currentIndex();
    // toInt() gives 0 for an empty or non-numeric field. That lies outside both accepted ranges,
    // so it cannot be mistaken for a valid entry.
    v.ImageFitIntoPDFPage_ScalingFactors = run.edit(kFactor)->text().toInt();
    v.ImageFitIntoPDFPage_DPISettings_Custom = run.edit(kCustom)->text().toInt();
    return v;
}

// The far ends of every list and field.
ImageLayoutValues farEnds()
{
    ImageLayoutValues v;
    v.ImageRotationOptions = 1;
    v.RotationDegreeForAllImage_ComboIndex = 3;
    v.ImagePositionHorizontal_ComboIndex = 2;
    v.ImagePositionVertical_ComboIndex = 0;
    v.ImageFitIntoPDFPageOptions = 2;
    v.ImageFitIntoPDFPage_ScalingAuto_ComboIndex = 2;
    v.ImageFitIntoPDFPage_WithoutScaling_ComboIndex = 1;
    // The top of the factor's range, 1 to 6400. The custom resolution below takes the bottom of
    // its own range, 72 to 6400.
    v.ImageFitIntoPDFPage_ScalingFactors = 6400;
    // Together with fit option 2 this is the one combination in which the custom field is live.
    v.ImageFitIntoPDFPage_DPISettings_ComboIndex = 14;
    v.ImageFitIntoPDFPage_DPISettings_Custom = 72;
    return v;
}

// Supplies the shared settings tests with what is particular to this page, all of it static so
// that the type can serve as a template argument.
struct ImageLayoutPage {
    using Values = ImageLayoutValues;
    // A pointer to member, with which generic code can take this page's values out of a whole
    // snapshot without naming the field.
    static constexpr Values PDFSettingsSnapshot::*kMember = &PDFSettingsSnapshot::ImageLayout;
    static QString Caption() { return QStringLiteral("PDF / Image Layout"); }
    static void SetInControls(SheetDriver& run, const Values& v) { setInControls(run, v); }
    static Values Shown(const SheetDriver& run) { return shown(run); }
    static Values FarEnds() { return farEnds(); }
    static void ExpectLoaded(const CPDFSettingsPropertySheet& sheet)
    {
        // Has to agree with the factor in farEnds(); change both together.
        EXPECT_EQ(sheet.GetImageLayoutPropertyPage()->Committed().ImageFitIntoPDFPage_ScalingFactors, 6400);
    }
};

class ImageLayoutTest : public SettingsPageTest<ImageLayoutPage>
{
protected:
    // Found by type alone, without a name, so it relies on the factor's arrows being the first
    // CSpinArrows that findChild() meets on the page.
    CSpinArrows* spin() const { return run->page()->findChild<CSpinArrows*>(); }
    QString factor() const { return run->edit(kFactor)->text(); }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(ImageLayout, SettingsPageRoundTrip, ImageLayoutPage);

TEST_F(ImageLayoutTest, AFreshProfileDisablesTheDegreeListAndTheFactor)
{
    EXPECT_FALSE(run->combo(QStringLiteral("RotationDegreeForAllImage"))->isEnabled());
    EXPECT_FALSE(run->edit(kFactor)->isEnabled());
}

// fitOption and resolution are input, the four flags the expected enabled states.
// factorAndResolution stands for the factor field, its arrows and the resolution list, which
// change together.
struct FitRuleCase {
    const char* name;
    int fitOption;
    int resolution;
    bool scalingAuto, withoutScaling, factorAndResolution, custom;
};

class ImageLayoutFitRules : public ImageLayoutTest, public ::testing::WithParamInterface<FitRuleCase>
{
};

TEST_P(ImageLayoutFitRules, FollowTheLiveControls)
{
    const FitRuleCase& c = GetParam();
    // The resolution is chosen while its list is live, and the row's fit option is clicked
    // afterwards. The first two rows thus keep index 14 chosen but must still show the custom
    // field disabled.
    run->click(QStringLiteral("Set scaling factor:"));
    run->choose(kResolution, c.resolution);
    run->click(kFitRadios.at(c.fitOption));
    EXPECT_EQ(run->combo(QStringLiteral("ImageFitIntoPDFPage_ScalingAuto"))->isEnabled(), c.scalingAuto);
    EXPECT_EQ(run->combo(QStringLiteral("ImageFitIntoPDFPage_WithoutScaling"))->isEnabled(), c.withoutScaling);
    EXPECT_EQ(run->edit(kFactor)->isEnabled(), c.factorAndResolution);
    EXPECT_EQ(spin()->isEnabled(), c.factorAndResolution);
    EXPECT_EQ(run->combo(kResolution)->isEnabled(), c.factorAndResolution);
    EXPECT_EQ(run->edit(kCustom)->isEnabled(), c.custom);
}

// The custom field needs both option 2 and index 14. Index 13, right beside it, must leave the
// field disabled while the factor stays live.
INSTANTIATE_TEST_SUITE_P(Rules, ImageLayoutFitRules,
                         ::testing::Values(FitRuleCase{"Automatic", 0, 14, true, false, false, false},
                                           FitRuleCase{"WithoutScaling", 1, 14, false, true, false, false},
                                           FitRuleCase{"FactorAtDefaultResolution", 2, 0, false, false, true, false},
                                           FitRuleCase{"FactorAt2540", 2, 13, false, false, true, false},
                                           FitRuleCase{"FactorWithCustom", 2, 14, false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLayoutTest, RotateAllEnablesTheDegreeList)
{
    run->click(kRotateAll);
    EXPECT_TRUE(run->combo(QStringLiteral("RotationDegreeForAllImage"))->isEnabled());
    run->click(QStringLiteral("Set rotation degrees individually in file list"));
    EXPECT_FALSE(run->combo(QStringLiteral("RotationDegreeForAllImage"))->isEnabled());
}

TEST_F(ImageLayoutTest, TheSpinStopsAtOneButPassesTheTopWhichOkRefuses)
{
    run->click(QStringLiteral("Set scaling factor:"));
    run->type(kFactor, QStringLiteral("1"));
    // Down at the lower limit does nothing: 1 stays 1 and does not become 0.
    spin()->DownButton()->click();
    EXPECT_EQ(factor(), QStringLiteral("1"));
    run->type(kFactor, QStringLiteral("6400"));
    // The top is not held the same way: 6400 steps to 6401 without a message, and the limit is
    // applied only when OK is pressed.
    spin()->UpButton()->click();
    EXPECT_EQ(factor(), QStringLiteral("6401"));
    EXPECT_TRUE(prompts.requests().isEmpty());
    EXPECT_FALSE(run->ok());
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 1 and 6400.")});
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
    // The refused 6401 is not committed; the value is still the 100 from before the run.
    EXPECT_EQ(sheet.GetImageLayoutPropertyPage()->Committed().ImageFitIntoPDFPage_ScalingFactors, 100);
}

TEST_F(ImageLayoutTest, ASpinOverAFieldOutOfRangeSaysSoAndStillSteps)
{
    run->click(QStringLiteral("Set scaling factor:"));
    run->choose(kResolution, 14);
    run->type(kCustom, QStringLiteral("50"));
    // The arrows belong to the factor, but the click reports the custom field, whose 50 is below
    // 72. The step still happens, from 100 to 101.
    spin()->UpButton()->click();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 72 and 6400.")});
    EXPECT_EQ(factor(), QStringLiteral("101"));
}

// A value left in a disabled field is still checked.
TEST_F(ImageLayoutTest, ACustomResolutionLeftInADisabledFieldIsRefused)
{
    run->click(QStringLiteral("Set scaling factor:"));
    run->choose(kResolution, 14);
    run->type(kCustom, QStringLiteral("71"));
    // Another resolution disables the custom field, and the fit option clicked next disables the
    // whole group. The 71 stays in the field through both.
    run->choose(kResolution, 3);
    run->click(kFitRadios[0]);
    ASSERT_FALSE(run->edit(kCustom)->isEnabled());
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 72 and 6400.")});
    EXPECT_EQ(run->dialog().GetActivePage()->Caption(), QStringLiteral("PDF / Image Layout"));
    // Now the custom value is valid and the factor, also disabled, is empty. OK still refuses,
    // with the message for an empty field, which names no range.
    run->type(kFactor, QString());
    run->type(kCustom, QStringLiteral("72"));
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Please enter an integer."));
}
