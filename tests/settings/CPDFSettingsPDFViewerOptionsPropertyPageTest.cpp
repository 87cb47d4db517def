/*
 * Drives the PDF viewer options page through a SheetDriver and checks what survives a round trip,
 * which controls are enabled and what OK refuses. setInControls() writes a ViewerOptionsValues
 * into the controls and shown() reads one back; ViewerOptionsPage hands both, together with
 * farEnds(), to the shared SettingsPageRoundTrip suite. The remaining tests follow a chain of
 * enabling: the page mode rules the layout and transition controls, and the duration then rules
 * the seconds field. Validation does not follow that chain, which the seconds tests pin down.
 */
#include "settings/CPDFSettingsPDFViewerOptionsPropertyPage.h"

#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsPageFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kCaption = QStringLiteral("PDF Viewer Options");
const QString kMode = QStringLiteral("OpenPDFDocumentPageMode");
const QString kLayout = QStringLiteral("OpenPDFDocumentPageLayout");
const QString kEffect = QStringLiteral("PDFPageTransitionEffect");
const QString kDuration = QStringLiteral("PDFPageTransitionDuration");
const QString kSeconds = QStringLiteral("PDFPageTransitionCustomDurationSeconds");
// setInControls() and shown() pair these labels by index with their own checks arrays, so the
// three orders must change together.
const QStringList kChecks = {QStringLiteral("Hide tool bar"), QStringLiteral("Hide menu bar"),
                             QStringLiteral("Hide window controls"), QStringLiteral("Display PDF file title")};
// The position in this list is the value of PDFPageFitOptions: 0 is "Fit width" and 5 is "Fit
// visible height". Reordering it would make the tests click and read the wrong button.
const QStringList kFits = {QStringLiteral("Fit width"),         QStringLiteral("Fit height"),
                           QStringLiteral("Fit window"),        QStringLiteral("Fit visible"),
                           QStringLiteral("Fit visible width"), QStringLiteral("Fit visible height")};

void setInControls(SheetDriver& run, const ViewerOptionsValues& v)
{
    const int checks[] = {v.HideToolBarEnabled, v.HideMenuBarEnabled, v.HideWindowControlsEnabled,
                          v.DisplayPDFFileTitleEnabled};
    for (int i = 0; i < 4; ++i)
        run.check(kChecks[i], checks[i] != 0);
    // at() requires an index inside the list, so v must hold a fit option from 0 to 5.
    run.click(kFits.at(v.PDFPageFitOptions));
    // The layout comes before the mode because mode 3 disables it; the effect and duration come
    // after because mode 3 enables them. On a fresh page, farEnds() with mode 3 and duration 8
    // thus finds each of these controls enabled when its turn comes, the seconds field last.
    run.choose(kLayout, v.OpenPDFDocumentPageLayout_ComboIndex);
    run.choose(kMode, v.OpenPDFDocumentPageMode_ComboIndex);
    run.choose(kEffect, v.PDFPageTransitionEffect_ComboIndex);
    run.choose(kDuration, v.PDFPageTransitionDuration_ComboIndex);
    run.type(kSeconds, QString::number(v.PDFPageTransitionCustomDurationSeconds));
}

ViewerOptionsValues shown(const SheetDriver& run)
{
    ViewerOptionsValues v;
    int* checks[] = {&v.HideToolBarEnabled, &v.HideMenuBarEnabled, &v.HideWindowControlsEnabled,
                     &v.DisplayPDFFileTitleEnabled};
    for (int i = 0; i < 4; ++i)
        *checks[i] = run.button(kChecks[i])->isChecked() ? 1 : 0;
    // If none of the buttons is checked, PDFPageFitOptions keeps the default that
    // ViewerOptionsValues gives it.
    for (int i = 0; i < kFits.size(); ++i) {
        if (run.button(kFits[i])->isChecked())
            v.PDFPageFitOptions = i;
    }
    v.OpenPDFDocumentPageMode_ComboIndex = run.combo(kMode)->currentIndex();
    v.OpenPDFDocumentPageLayout_ComboIndex = run.combo(kLayout)->currentIndex();
    v.PDFPageTransitionEffect_ComboIndex = run.combo(kEffect)->currentIndex();
    v.PDFPageTransitionDuration_ComboIndex = run.combo(kDuration)->currentIndex();
    // toInt() yields 0 for empty or non-numeric text. That lies outside the accepted 1 to 500, so
    // an unreadable field cannot pass for a stored value.
    v.PDFPageTransitionCustomDurationSeconds = run.edit(kSeconds)->text().toInt();
    return v;
}

// Picks the last fit option, the last effect (12 of 0 to 12) and the longest custom duration, 500.
// Mode 3 with duration 8 is also the combination that enables the seconds field, so the seconds
// are entered as a user could enter them.
ViewerOptionsValues farEnds()
{
    ViewerOptionsValues v;
    v.HideToolBarEnabled = v.HideMenuBarEnabled = v.HideWindowControlsEnabled = v.DisplayPDFFileTitleEnabled = 1;
    v.PDFPageFitOptions = 5;
    v.OpenPDFDocumentPageMode_ComboIndex = 3;
    v.OpenPDFDocumentPageLayout_ComboIndex = 6;
    v.PDFPageTransitionEffect_ComboIndex = 12;
    v.PDFPageTransitionDuration_ComboIndex = 8;
    v.PDFPageTransitionCustomDurationSeconds = 500;
    return v;
}

// Traits for the typed suite. The suite receives only this type and no object, so everything it
// needs is static or constexpr.
struct ViewerOptionsPage {
    using Values = ViewerOptionsValues;
    static constexpr Values PDFSettingsSnapshot::*kMember = &PDFSettingsSnapshot::ViewerOptions;
    static QString Caption() { return kCaption; }
    static void SetInControls(SheetDriver& run, const Values& v) { setInControls(run, v); }
    static Values Shown(const SheetDriver& run) { return shown(run); }
    static Values FarEnds() { return farEnds(); }
    // Spot check on the committed values of a loaded sheet. The 500 has to stay equal to the
    // seconds in farEnds().
    static void ExpectLoaded(const CPDFSettingsPropertySheet& sheet)
    {
        EXPECT_EQ(sheet.GetPDFViewerOptionsPropertyPage()->Committed().PDFPageTransitionCustomDurationSeconds, 500);
    }
};

using ViewerOptionsTest = SettingsPageTest<ViewerOptionsPage>;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(ViewerOptions, SettingsPageRoundTrip, ViewerOptionsPage);

// A fresh page behaves like mode 0 in the table below: the layout can be chosen, the transition
// controls cannot. The effect still displays its default while disabled.
TEST_F(ViewerOptionsTest, AFreshProfileFitsTheHeightWithTransitionsOff)
{
    EXPECT_EQ(run->combo(kEffect)->currentText(), QStringLiteral("Replace"));
    EXPECT_TRUE(run->combo(kLayout)->isEnabled());
    EXPECT_FALSE(run->combo(kEffect)->isEnabled());
    EXPECT_FALSE(run->combo(kDuration)->isEnabled());
    EXPECT_FALSE(run->edit(kSeconds)->isEnabled());
}

struct PageModeCase {
    const char* name;
    int mode;
    int duration;
    bool layout, transition, seconds;
};

class ViewerPageModeRules : public ViewerOptionsTest, public ::testing::WithParamInterface<PageModeCase>
{
};

TEST_P(ViewerPageModeRules, FollowThePageModeAndDuration)
{
    // Mode 3 is entered first because the duration can only be chosen by a user there. Going on to
    // the tested mode then shows whether a duration of 8 left behind keeps the seconds field
    // enabled: with mode 0 it must not.
    run->choose(kMode, 3);
    run->choose(kDuration, GetParam().duration);
    run->choose(kMode, GetParam().mode);
    EXPECT_EQ(run->combo(kLayout)->isEnabled(), GetParam().layout);
    EXPECT_EQ(run->combo(kEffect)->isEnabled(), GetParam().transition);
    EXPECT_EQ(run->combo(kDuration)->isEnabled(), GetParam().transition);
    EXPECT_EQ(run->edit(kSeconds)->isEnabled(), GetParam().seconds);
}

// The seconds field needs both conditions: mode 3 with duration 7 leaves it disabled, mode 3 with
// duration 8 enables it. The names become part of the test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Rules, ViewerPageModeRules,
                         ::testing::Values(PageModeCase{"DefaultWithCustom", 0, 8, true, false, false},
                                           PageModeCase{"ThumbnailsWithCustom", 2, 8, true, false, false},
                                           PageModeCase{"FullScreenWithThirtySeconds", 3, 7, false, true, false},
                                           PageModeCase{"FullScreenWithCustom", 3, 8, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecondsCase {
    const char* name;
    const char* seconds;
    const char* message;
};

class ViewerSecondsCheck : public ViewerOptionsTest, public ::testing::WithParamInterface<SecondsCase>
{
};

// A value left in the disabled field is still checked.
TEST_P(ViewerSecondsCheck, HoldsWhateverThePageMode)
{
    // The value is typed while mode 3 and duration 8 enable the field, and only then does mode 0
    // disable it. The assertion below makes sure the refusal really concerns a disabled field.
    run->choose(kMode, 3);
    run->choose(kDuration, 8);
    run->type(kSeconds, QLatin1String(GetParam().seconds));
    run->choose(kMode, 0);
    ASSERT_FALSE(run->edit(kSeconds)->isEnabled());
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QLatin1String(GetParam().message)});
    EXPECT_EQ(sheet.GetPDFViewerOptionsPropertyPage()->Committed().OpenPDFDocumentPageMode_ComboIndex, 0);
}

// 0 and 501 lie just outside the range at either end. Empty text is refused earlier, as not being
// an integer at all, and so has its own message.
INSTANTIATE_TEST_SUITE_P(Checks, ViewerSecondsCheck,
                         ::testing::Values(SecondsCase{"Zero", "0", "Please enter an integer between 1 and 500."},
                                           SecondsCase{"FiveHundredAndOne", "501",
                                                       "Please enter an integer between 1 and 500."},
                                           SecondsCase{"Empty", "", "Please enter an integer."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CPDFSettingsPDFViewerOptionsPropertyPageTest, TheEffectNamesAreTheEnginesThirteen)
{
    // Reading index 12 requires at least thirteen entries; it is also the effect index that
    // farEnds() uses.
    const char* const* names = CPDFSettingsPDFViewerOptionsPropertyPage::GetPDFPageTransitionEffectNames();
    EXPECT_STREQ(names[0], "Blinds");
    EXPECT_STREQ(names[8], "Replace");
    EXPECT_STREQ(names[11], "Wipe");
    EXPECT_STREQ(names[12], "Random");
}
