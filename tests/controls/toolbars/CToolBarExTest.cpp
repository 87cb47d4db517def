/*
 * Checks a tool bar and its customize dialog from the outside: tests build a bar, change it
 * through calls or through the dialog, then compare the command list that Commands reads back. A 0
 * in such a list is a separator, and kDefaultLayout is the order a new bar starts with. Where
 * state is stored, a TempProfile is declared before the bars, SaveState writes one binary value
 * and RestoreState reads it into another bar. The parameterised suites feed rows of a table to one
 * test body, for text options and for damaged stored states.
 */
#include "controls/toolbars/CToolBarEx.h"

#include "controls/toolbars/CCustomizeDialog.h"
#include "controls/toolbars/CCustomizeOptionsDialog.h"
#include "platform/CProfileStore.h"
#include "TempProfile.h"
#include "TestToolBar.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace TestBar;

namespace {

// Zeros are separators, so the row numbers used below are Load 0, Save 1, separator 2, Build 3,
// Settings 4, separator 5 and Help 6. Changing this order shifts the rows the dialog tests select.
// Extra is left out because the tests need one table button that is not on the bar.
const QList<int> kDefaultLayout{Load, Save, 0, Build, Settings, 0, Help};

// Build and Settings stand for two kinds of button: Build has BTNS_SHOWTEXT in its style, which
// makes it keep its label under the selective option, while Settings loses it.
struct TextOptionCase {
    const char* name;
    ToolBarTextOptions option;
    Qt::ToolButtonStyle buildStyle;
    Qt::ToolButtonStyle settingsStyle;
    // An empty tip means that the button already shows its label. In the rows of the table a tip
    // is expected exactly where the style is icon only.
    const char* buildTip;
    const char* settingsTip;
};

class TextOptionTable : public ::testing::TestWithParam<TextOptionCase>
{
};

TEST_P(TextOptionTable, LabelsAndTipsFollowTheOption)
{
    const TextOptionCase& c = GetParam();
    Bar bar;
    bar.SetTextOptions(c.option);
    EXPECT_EQ(bar.ButtonWidget(Build)->toolButtonStyle(), c.buildStyle);
    EXPECT_EQ(bar.ButtonWidget(Settings)->toolButtonStyle(), c.settingsStyle);
    EXPECT_EQ(bar.ToolTipFor(Build), QString::fromLatin1(c.buildTip));
    EXPECT_EQ(bar.ToolTipFor(Settings), QString::fromLatin1(c.settingsTip));
    // The text stays set even when the style hides it, so switching the option back needs no new
    // lookup of the label.
    EXPECT_EQ(bar.ButtonWidget(Build)->text(), QStringLiteral("Build"));
}

// The middle row is the one that tells the buttons apart: Build keeps its text beside the icon and
// has no tip, Settings shows its icon alone and needs one. The name field becomes the test name,
// so it has to be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TextOptionTable,
                         ::testing::Values(TextOptionCase{"ShowTextLabels", toTextLabels, Qt::ToolButtonTextUnderIcon,
                                                          Qt::ToolButtonTextUnderIcon, "", ""},
                                           TextOptionCase{"SelectiveTextOnRight", toTextOnRight,
                                                          Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly, "",
                                                          "Settings"},
                                           TextOptionCase{"NoTextLabels", toNoTextLabels, Qt::ToolButtonIconOnly,
                                                          Qt::ToolButtonIconOnly, "Build", "Settings"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CToolBarEx, ButtonsShowOnlyTheTipsOfTheirOption)
{
    Bar bar;
    bar.show();
    // Lets the pending show and layout events run, so that the buttons have their positions before
    // mapToGlobal is asked for them.
    QApplication::processEvents();
    // The tip on screen after asking a button for one; a button that
    // shows none leaves the sentinel shown before.
    const QString sentinel = QStringLiteral("sentinel");
    // Sends the help event straight to the button instead of moving the mouse and waiting.
    // QToolTip keeps one text for the whole application, which is why the sentinel must be shown
    // again before each request; otherwise the tip of the previous button could be taken for an
    // answer.
    auto askForTip = [&](int command) {
        QToolButton* button = bar.ButtonWidget(command);
        QToolTip::showText(button->mapToGlobal(QPoint(2, 2)), sentinel, button);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        return QToolTip::text();
    };
    // No option has been set yet, so this is the selective default: Settings is icon only and
    // answers with its tip, Build is labelled and leaves the sentinel.
    EXPECT_EQ(askForTip(Settings), QStringLiteral("Settings"));
    EXPECT_EQ(askForTip(Build), sentinel) << "a labelled button shows no tip";
    bar.SetTextOptions(toTextLabels);
    EXPECT_EQ(askForTip(Settings), sentinel);
    bar.SetTextOptions(toNoTextLabels);
    EXPECT_EQ(askForTip(Build), QStringLiteral("Build"));
    // The tip belongs to the application and not to the bar, so it would outlast this test.
    QToolTip::hideText();
}

TEST(CToolBarEx, LabelledButtonsShareOneWidthOfAtMost76)
{
    // Set before the bar is built, so that the bar meets the long label from the start. The table
    // is shared by the tests, hence the RegisterStrings call at the end; the checks use EXPECT and
    // not ASSERT, so that call is reached even when one fails.
    CStringTable::Set(Settings, QStringLiteral("Settings\nA label far too long to fit under one image"));
    Bar bar;
    bar.SetTextOptions(toTextLabels);
    bar.UpdateParentBand();
    EXPECT_LE(bar.ButtonWidget(Settings)->sizeHint().width(), CToolBarEx::kMaxLabelledWidth);
    // Load and Help have labels of different length, so equal minimum widths show that one common
    // width was handed out, not one measured per button.
    EXPECT_EQ(bar.ButtonWidget(Load)->minimumWidth(), bar.ButtonWidget(Help)->minimumWidth());
    RegisterStrings();
}

TEST(CToolBarEx, TableEntriesNotShownAreOnlyOffered)
{
    Bar bar;
    EXPECT_EQ(Commands(bar), kDefaultLayout);
    // Seven entries are on the bar and the table holds eight; Extra is the one that has no widget
    // until it is added.
    EXPECT_EQ(bar.ButtonTable().size(), 8);
    EXPECT_EQ(bar.ButtonWidget(Extra), nullptr);

    CCustomizeDialog dialog(&bar);
    QStringList offered;
    for (int i = 0; i < dialog.AvailableList()->count(); ++i)
        offered << dialog.AvailableList()->item(i)->text();
    // Separator comes first and Refresh, the label of Extra, second. Other tests select these two
    // by row number.
    EXPECT_EQ(offered, QStringList({"Separator", "Refresh"}));
}

TEST(CToolBarEx, ButtonsRunTheirCommandsAndDropDownsAskForTheirMenu)
{
    Bar bar;
    QList<int> commands;
    QObject::connect(&bar, &CToolBarEx::CommandTriggered, [&](int command) { commands << command; });
    bar.ButtonWidget(Help)->click();
    EXPECT_EQ(commands, QList<int>({Help}));

    QToolButton* build = bar.ButtonWidget(Build);
    EXPECT_EQ(build->popupMode(), QToolButton::MenuButtonPopup);
    QList<QPair<int, QMenu*>> dropDowns;
    QObject::connect(&bar, &CToolBarEx::DropDown, [&](int command, QMenu* menu) { dropDowns.append({command, menu}); });
    // Raising the signal by hand stands for opening the menu, without a popup on screen that would
    // wait for input. The bar answers with DropDown and passes the same menu, so a receiver can
    // fill it before it appears.
    emit build->menu()->aboutToShow();
    // ASSERT stops the test here, because the next lines index the first element.
    ASSERT_EQ(dropDowns.size(), 1);
    EXPECT_EQ(dropDowns[0].first, int(Build));
    EXPECT_EQ(dropDowns[0].second, build->menu());
}

TEST(CToolBarEx, SaveWritesTheOptionHeadAndRestoreReadsItBack)
{
    TempProfile profile;
    Bar bar;
    bar.SetTextOptions(toNoTextLabels);
    bar.SaveState(QStringLiteral("PDFBuildToolBarState"));
    QByteArray value;
    ASSERT_TRUE(profile.store().GetProfileBinary(QStringLiteral("PDFBuildToolBarState"),
                                                 QStringLiteral("ToolbarStateInfo"), value));
    // The head is two 32-bit numbers with the low byte first: 02000000 is 2, the text option
    // toNoTextLabels, and FFFFFFFF is -1, the icon option of a bar on which none was chosen. The
    // commands follow as further 32-bit numbers and are checked through the second bar.
    EXPECT_EQ(value.left(8), QByteArray::fromHex("02000000FFFFFFFF"));

    Bar restored;
    EXPECT_TRUE(restored.RestoreState(QStringLiteral("PDFBuildToolBarState")));
    EXPECT_EQ(restored.GetTextOptions(), toNoTextLabels);
    EXPECT_EQ(Commands(restored), kDefaultLayout);
}

TEST(CToolBarEx, HeadAloneRestoresTheOptionAndKeepsTheButtons)
{
    TempProfile profile;
    profile.store().WriteProfileBinary(QStringLiteral("S"), QStringLiteral("ToolbarStateInfo"),
                                       QByteArray::fromHex("00000000FFFFFFFF"));
    Bar bar;
    // Makes the bar differ from the default layout first. Without this a restore that reset the
    // buttons would look the same as one that left them alone.
    bar.DeleteButton(0);
    EXPECT_TRUE(bar.RestoreState(QStringLiteral("S")));
    EXPECT_EQ(bar.GetTextOptions(), toTextLabels);
    EXPECT_EQ(Commands(bar), QList<int>({Save, 0, Build, Settings, 0, Help}));
}

TEST(CToolBarEx, MissingValueLeavesTheTableLayout)
{
    TempProfile profile;
    Bar bar;
    EXPECT_FALSE(bar.RestoreState(QStringLiteral("Nothing")));
    EXPECT_EQ(Commands(bar), kDefaultLayout);
    // The text option a new bar has; the damaged states below must end up with it too.
    EXPECT_EQ(bar.GetTextOptions(), toTextOnRight);
}

// The bytes are an 8-byte head, text option then icon option, followed by 4 bytes per command. A
// row breaks one rule of that layout.
struct DamagedCase {
    const char* name;
    const char* hex;
};

class DamagedStateTable : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedStateTable, FallsBackToTheDefaultLayout)
{
    TempProfile profile;
    profile.store().WriteProfileBinary(QStringLiteral("S"), QStringLiteral("ToolbarStateInfo"),
                                       QByteArray::fromHex(GetParam().hex));
    Bar bar;
    // Nothing of a rejected state may stick. Four of the rows carry a complete head with the valid
    // option 2, yet the bar must still report toTextOnRight, so the whole value has to be checked
    // before any part is applied.
    EXPECT_FALSE(bar.RestoreState(QStringLiteral("S")));
    EXPECT_EQ(Commands(bar), kDefaultLayout);
    EXPECT_EQ(bar.GetTextOptions(), toTextOnRight);
}

// TornRecord has 10 bytes, which leaves 2 after the head, half a command. 39300000 reads as 12345,
// and 16040000 twice is the command 1046 on the bar two times, which only separators may be.
INSTANTIATE_TEST_SUITE_P(Table, DamagedStateTable,
                         ::testing::Values(DamagedCase{"ShorterThanTheHead", "02000000"},
                                           DamagedCase{"TornRecord", "02000000FFFFFFFF1604"},
                                           DamagedCase{"UnknownTextOption", "07000000FFFFFFFF"},
                                           DamagedCase{"UnknownIconOption", "0200000009000000"},
                                           DamagedCase{"CommandNotInTheTable", "02000000FFFFFFFF39300000"},
                                           DamagedCase{"DuplicateCommand", "02000000FFFFFFFF1604000016040000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a state of 200,000 separators kept the start going for
// minutes; a layout longer than the bar could ever hold is no layout.
TEST(CToolBarEx, StateLongerThanTheBarCanShowFallsBackToTheDefaultLayout)
{
    TempProfile profile;
    QByteArray separators = QByteArray::fromHex("02000000FFFFFFFF");
    // The value is 8 + 800,000 bytes long and otherwise well formed: its length divides into whole
    // records, and 0 may repeat. Only a limit on the number of buttons can reject it.
    separators.append(QByteArray(200000 * 4, '\0'));
    profile.store().WriteProfileBinary(QStringLiteral("S"), QStringLiteral("ToolbarStateInfo"), separators);
    Bar bar;
    EXPECT_FALSE(bar.RestoreState(QStringLiteral("S")));
    EXPECT_EQ(Commands(bar), kDefaultLayout);
}

TEST(CCustomizeDialog, AddsRemovesMovesAndResets)
{
    Bar bar;
    CCustomizeDialog dialog(&bar);
    QListWidget* available = dialog.AvailableList();
    QListWidget* current = dialog.CurrentList();

    // Refresh goes in front of the selected Build button.
    current->setCurrentRow(3);
    available->setCurrentRow(1);
    ASSERT_EQ(available->currentItem()->text(), QStringLiteral("Refresh"));
    dialog.AddSelected();
    EXPECT_EQ(Commands(bar), QList<int>({Load, Save, 0, Extra, Build, Settings, 0, Help}));
    EXPECT_NE(bar.ButtonWidget(Extra), nullptr) << "the bar changes at once";

    // The last row of the bar list appends; the separator stays on offer.
    current->setCurrentRow(current->count() - 1);
    available->setCurrentRow(0);
    dialog.AddSelected();
    EXPECT_EQ(Commands(bar).last(), 0);
    EXPECT_EQ(available->item(0)->text(), QStringLiteral("Separator"));

    // Row 0 is Load at this point, so the list loses its first command and the appended 0 stays
    // last.
    current->setCurrentRow(0);
    dialog.RemoveSelected();
    EXPECT_EQ(Commands(bar), QList<int>({Save, 0, Extra, Build, Settings, 0, Help, 0}));

    current->setCurrentRow(0);
    dialog.MoveSelectedDown();
    EXPECT_EQ(Commands(bar).mid(0, 2), QList<int>({0, Save}));
    // The selection moves along with the button, so MoveSelectedUp acts on the same Save and
    // undoes the step.
    EXPECT_EQ(current->currentRow(), 1);
    dialog.MoveSelectedUp();
    EXPECT_EQ(Commands(bar).mid(0, 2), QList<int>({Save, 0}));

    // Changes the option as well, because Reset must bring back the option and the combo box along
    // with the buttons.
    bar.SetTextOptions(toNoTextLabels);
    dialog.Reset();
    EXPECT_EQ(Commands(bar), kDefaultLayout);
    EXPECT_EQ(bar.GetTextOptions(), toTextOnRight);
    EXPECT_EQ(dialog.Options()->TextOptionsCombo()->currentData().toInt(), int(toTextOnRight));
}

TEST(CCustomizeDialog, DraggingBetweenTheListsAddsRemovesAndMoves)
{
    Bar bar;
    CCustomizeDialog dialog(&bar);
    QListWidget* available = dialog.AvailableList();
    QListWidget* current = dialog.CurrentList();

    EXPECT_TRUE(dialog.DropItem(available, 1, current, 0)); // Refresh to the front
    EXPECT_EQ(Commands(bar).first(), int(Extra));
    // The target row counts after the dragged button has been taken out. From Extra, Load, Save, 0
    // the removal leaves Load, Save, 0, and row 3 then lies behind the separator.
    EXPECT_TRUE(dialog.DropItem(current, 0, current, 3)); // behind Save and the separator
    EXPECT_EQ(Commands(bar).mid(0, 4), QList<int>({Load, Save, 0, Extra}));
    EXPECT_TRUE(dialog.DropItem(current, 3, available, 0)); // back on offer
    EXPECT_EQ(Commands(bar), kDefaultLayout);
    EXPECT_FALSE(dialog.DropItem(current, current->count() - 1, available, 0)) << "the end row is no button";
    // Moving within the available list changes nothing on the bar, so the drop is refused.
    EXPECT_FALSE(dialog.DropItem(available, 0, available, 1));
}

TEST(CCustomizeDialog, OptionChoicesApplyAtOnceAndTheBandFollows)
{
    Bar bar;
    // Gives the bar an ideal width for the default option, to compare with the wider labelled one
    // later.
    bar.UpdateParentBand();
    const int narrowIdeal = bar.IdealWidth();
    CCustomizeDialog dialog(&bar);
    QComboBox* text = dialog.Options()->TextOptionsCombo();
    ASSERT_EQ(text->count(), 3);
    int bandChanges = 0;
    QObject::connect(&bar, &CToolBarEx::BandSizeChanged, [&] { ++bandChanges; });
    // Choosing by code with setCurrentIndex would not emit activated, which QComboBox keeps for
    // choices of the user, so the signal is raised directly with the row of the option.
    text->activated(text->findData(int(toTextLabels)));
    EXPECT_EQ(bar.GetTextOptions(), toTextLabels);
    EXPECT_GT(bar.IdealWidth(), narrowIdeal);
    EXPECT_GE(bandChanges, 1);

    QComboBox* icons = dialog.Options()->IconOptionsCombo();
    icons->activated(icons->findData(int(ioLargeIcons)));
    EXPECT_EQ(bar.GetIconOptions(), ioLargeIcons);
    EXPECT_EQ(bar.ImageSize(), 24);
    EXPECT_EQ(bar.NormalImages().first().width(), 24);
}

TEST(CCustomizeDialog, CustomisedLayoutSurvivesARestart)
{
    TempProfile profile;
    {
        Bar bar;
        CCustomizeDialog dialog(&bar);
        // Row 6 is Help. Rows are given for the bar as it is at that moment, so removing from the
        // end first leaves row 0 as it was.
        dialog.CurrentList()->setCurrentRow(6);
        dialog.RemoveSelected(); // Help
        dialog.CurrentList()->setCurrentRow(0);
        dialog.AvailableList()->setCurrentRow(dialog.AvailableList()->count() - 1); // Refresh
        dialog.AddSelected();
        bar.SetTextOptions(toTextLabels);
        bar.SaveState(QStringLiteral("PDFBuildToolBarState"));
    }
    // The first bar and its dialog are gone by now, so the second bar can get the layout only from
    // the store.
    profile.reopen();
    Bar bar;
    ASSERT_TRUE(bar.RestoreState(QStringLiteral("PDFBuildToolBarState")));
    // Cutting the list to seven entries drops Help, which was removed before saving.
    EXPECT_EQ(Commands(bar), QList<int>({Extra, Load, Save, 0, Build, Settings, 0, Help}).mid(0, 7));
    EXPECT_EQ(bar.GetTextOptions(), toTextLabels);
}

TEST(CToolBarEx, CustomizeItemIsGreyedOnABarThatCannotBeCustomised)
{
    Bar bar;
    QMenu menu;
    bar.OnBandContextMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("&Customize..."));
    EXPECT_EQ(menu.actions()[0]->data().toInt(), CToolBarEx::ID_CUSTOMIZE);
    EXPECT_TRUE(menu.actions()[0]->isEnabled());

    // A second menu is used because the first already holds its item.
    bar.SetAdjustable(false);
    QMenu fixed;
    bar.OnBandContextMenu(&fixed);
    EXPECT_FALSE(fixed.actions()[0]->isEnabled());
    bar.OnBandCommand(CToolBarEx::ID_CUSTOMIZE); // does nothing on such a bar
    EXPECT_EQ(CCustomizeDialog::Current(), nullptr);
}

TEST(CToolBarEx, GetButtonInfoCopiesTheTableEntry)
{
    Bar bar;
    ToolBarButtonInfo button;
    // The command is filled in before the call; what comes back is the image number and the style
    // flags of the table entry.
    button.command = Build;
    ASSERT_TRUE(bar.GetButtonInfo(Build, button));
    EXPECT_EQ(button.image, 2);
    EXPECT_TRUE(button.style & TBSTYLE_DROPDOWN);
    EXPECT_TRUE(button.style & BTNS_SHOWTEXT);

    ToolBarButtonInfo separator = Separator();
    EXPECT_TRUE(bar.GetButtonInfo(0, separator));
    ToolBarButtonInfo unknown;
    // 4711 is a command that the table does not have, so neither the lookup nor the insertion may
    // succeed.
    unknown.command = 4711;
    EXPECT_FALSE(bar.GetButtonInfo(4711, unknown));
    EXPECT_FALSE(bar.InsertButton(0, unknown)) << "only table buttons go on the bar";
    EXPECT_FALSE(bar.InsertButton(0, button)) << "Build is on the bar already";
    // Positions outside the bar are refused with false and do not stop the program.
    EXPECT_FALSE(bar.DeleteButton(99));
    EXPECT_FALSE(bar.MoveButton(0, 99));
}

} // namespace
