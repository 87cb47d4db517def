/*
 * Drives the file filter dialog through its real controls and checks which values its getters
 * report afterwards. runDialog() opens it modally, changes controls from inside its event loop and
 * closes it with OK or Cancel. Two tests use a temporary profile to check what is loaded and
 * saved.
 */
#include "filelists/CFileFilterDialog.h"

#include "TempProfile.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens the dialog, lets `act` work on its controls, then ends it with OK or Cancel.
int runDialog(CFileFilterDialog& dialog, const std::function<void()>& act, bool ok)
{
    // Queued before DoModal because that call does not return until the dialog ends; the zero
    // timer fires once its event loop runs. Capturing by reference works since the locals outlive
    // the modal loop.
    QTimer::singleShot(0, &dialog, [&] {
        act();
        ok ? dialog.accept() : dialog.reject();
    });
    return dialog.DoModal();
}

TEST(CFileFilterDialog, StartsFromAnEmptyProfileShowingAllFilesAndFilteringAutomatically)
{
    TempProfile profile;
    CFileFilterDialog dialog;
    dialog.LoadSettings("File Filter", "Criteria");
    // With nothing stored, the defaults apply: all files shown, no type ticked, automatic
    // filtering on.
    EXPECT_TRUE(dialog.IsShowAllFiles());
    EXPECT_EQ(dialog.GetShowPDF(), 0);
    EXPECT_EQ(dialog.GetFilterAutomatically(), 1);
}

TEST(CFileFilterDialog, ShowAllDisablesTheTypesButKeepsTheirTicks)
{
    CFileFilterDialog dialog;
    dialog.SetShowPNG(1);
    runDialog(
        dialog,
        [&] {
            EXPECT_TRUE(dialog.ShowAllButton()->isChecked());
            // Box 4 belongs to the PNG value set above. It is greyed while all files are shown but
            // keeps its tick, so switching to the criteria brings the earlier choice back.
            EXPECT_FALSE(dialog.TypeBox(4)->isEnabled());
            EXPECT_TRUE(dialog.TypeBox(4)->isChecked());
            dialog.ApplyCriteriaButton()->click();
            EXPECT_TRUE(dialog.TypeBox(4)->isEnabled());
            EXPECT_TRUE(dialog.TypeBox(4)->isChecked());
        },
        true);
    EXPECT_EQ(dialog.GetFilterType(), 1);
    EXPECT_EQ(dialog.GetShowPNG(), 1);
}

TEST(CFileFilterDialog, CancelKeepsEveryValue)
{
    CFileFilterDialog dialog;
    runDialog(
        dialog,
        [&] {
            dialog.ApplyCriteriaButton()->click();
            dialog.TypeBox(6)->setChecked(true);
            dialog.AutomaticBox()->setChecked(false);
        },
        false);
    // The controls were changed before the reject, so unchanged getters show that values are taken
    // over on OK and not on each click.
    EXPECT_TRUE(dialog.IsShowAllFiles());
    EXPECT_EQ(dialog.GetShowPDF(), 0);
    EXPECT_EQ(dialog.GetFilterAutomatically(), 1);
}

TEST(CFileFilterDialog, TheAutomaticOptionCanBeMadeUnavailable)
{
    CFileFilterDialog dialog;
    dialog.SetAutoFilterOptionEnabled(0);
    runDialog(
        dialog,
        [&] {
            EXPECT_FALSE(dialog.AutomaticBox()->isEnabled());
            EXPECT_TRUE(dialog.AutomaticBox()->isChecked());
        },
        true);
}

TEST(CFileFilterDialog, ValuesSurviveARestartOnlyWhenLoadedFromASection)
{
    TempProfile profile;
    {
        CFileFilterDialog unnamed;
        unnamed.SetShowGIF(1);
        unnamed.SaveSettings();
        // Without LoadSettings the dialog has no section to write to, so SaveSettings leaves no
        // entry behind.
        EXPECT_TRUE(profile.store().Entries("File Filter").isEmpty());
    }
    {
        CFileFilterDialog dialog;
        dialog.LoadSettings("File Filter", "Criteria");
        dialog.SetFilterType(1);
        dialog.SetShowJP2(1);
        dialog.SetShowPDF(1);
        dialog.SetFilterAutomatically(0);
        dialog.SaveSettings();
    }
    profile.reopen();
    CFileFilterDialog dialog;
    dialog.LoadSettings("File Filter", "Criteria");
    EXPECT_EQ(dialog.GetFilterType(), 1);
    EXPECT_EQ(dialog.GetShowJP2(), 1);
    EXPECT_EQ(dialog.GetShowPDF(), 1);
    EXPECT_EQ(dialog.GetShowJPG(), 0);
    EXPECT_EQ(dialog.GetFilterAutomatically(), 0);
    // The entry name is the prefix given to LoadSettings plus the value's own name. The default of
    // -1 tells a missing entry from a stored 0.
    EXPECT_EQ(profile.store().GetProfileInt("File Filter", "Criteria_ShowJPG2KFile", -1), 1);
}

} // namespace
