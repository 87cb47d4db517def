/*
 * Drives each tool page's options dialog through its real widgets and checks which typed values
 * become the committed options a job reads. A test opens the dialog from its page, which disables
 * the tools window, changes the controls and leaves by OK, Cancel, a key or the close box. It then
 * compares the prompts recorded by the fixture, the visibility of the dialog and the committed
 * values. Controls and committed options are two separate states, so several tests open the same
 * dialog again to see what the controls show.
 */
#include "tools/CPDFToolOptionsDialog.h"
#include "ToolPageFixture.h"

#include <QApplication>
#include <QRadioButton>

namespace {

using Page = CPDFToolsPropertySheet::Page;

class OptionsDialogTest : public ToolPageFixture
{
public:
    // Opens the dialog the way a user does, by the page's own button. The reference stays good
    // across later calls for the same page, so tests keep the first one and ignore what later
    // calls return. The checks are EXPECT because the ASSERT macros return without a value and do
    // not compile in a function that returns one.
    CPDFToolOptionsDialog& open(Page which)
    {
        CPDFToolOptionsDialog& dialog = *page(which).GetOptionsDialog();
        click(&page(which), "options");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(sheet->AreToolsEnabled());
        return dialog;
    }
    // Mode 1 picks the single password for the job; any other number picks the other radio button.
    // The texts are set by program, which works on a disabled field too, so mode 0 can still leave
    // text behind for OK to deal with.
    void type(CPDFToolOptionsDialog& dialog, int mode, const QString& password, const QString& confirmation)
    {
        dialog.findChild<QRadioButton*>(QString::fromLatin1(mode == 1 ? "applyPassword" : "askEachPassword"))->click();
        edit(&dialog, "password")->setText(password);
        edit(&dialog, "confirmation")->setText(confirmation);
    }
};

// One press of OK. An empty message means that OK is accepted and the dialog closes; otherwise it
// is the exact warning and the dialog stays open. The committed fields are what the dialog must
// hold afterwards in either case. The label becomes part of the test name, so it may hold only
// letters and digits.
struct PasswordCase {
    const char* label;
    int mode;
    QString password;
    QString confirmation;
    QString message;
    int committedMode;
    QString committedPassword;
};

// The parameter comes in through WithParamInterface, since the fixture already brings the gtest
// base class and TestWithParam would add it a second time.
class PasswordTableTest : public OptionsDialogTest, public ::testing::WithParamInterface<PasswordCase>
{
};

// A password "old" was committed before each row.
TEST_P(PasswordTableTest, OkChecksAndCommits)
{
    const PasswordCase& row = GetParam();
    CPDFToolOptionsDialog& dialog = open(Page::MergerPage);
    type(dialog, 1, QStringLiteral("old"), QStringLiteral("old"));
    click(&dialog, "ok");
    // Without this baseline a refused row could not be told from one that cleared the password.
    ASSERT_EQ(dialog.GetOwnerPassword(), QStringLiteral("old"));

    open(Page::MergerPage);
    type(dialog, row.mode, row.password, row.confirmation);
    click(&dialog, "ok");
    if (row.message.isEmpty()) {
        // The list covers the whole test, so this also shows that committing "old" raised no
        // prompt.
        EXPECT_TRUE(prompts->requests().isEmpty());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(sheet->AreToolsEnabled());
    } else {
        // Has to stop the test when it fails, because first() on an empty list is invalid.
        ASSERT_EQ(prompts->requests().size(), 1);
        EXPECT_EQ(prompts->requests().first().text, row.message);
        EXPECT_EQ(prompts->requests().first().caption, QStringLiteral("PDF Merger Options"));
        EXPECT_EQ(prompts->requests().first().icon, MessageIcon::Warning);
        EXPECT_TRUE(dialog.isVisible());
    }
    // These getters give the committed values, not the text in the fields: in the CaseOnly row the
    // field holds "New" while the getter still returns "old".
    EXPECT_EQ(dialog.GetOwnerPasswordMode(), row.committedMode);
    EXPECT_EQ(dialog.GetOwnerPassword(), row.committedPassword);
}

// The empty password is told before a mismatch: with both fields empty the message asks for a
// password, while "new" against an empty confirmation is a mismatch. The comparison heeds case, so
// "New" and "new" differ.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordTableTest,
    ::testing::Values(
        PasswordCase{"BothEmpty", 1, QString(), QString(), QStringLiteral("Please enter owner password."), 1,
                     QStringLiteral("old")},
        PasswordCase{"ConfirmationEmpty", 1, QStringLiteral("new"), QString(),
                     QStringLiteral("Owner password do not match, please enter again."), 1, QStringLiteral("old")},
        PasswordCase{"CaseOnly", 1, QStringLiteral("New"), QStringLiteral("new"),
                     QStringLiteral("Owner password do not match, please enter again."), 1, QStringLiteral("old")},
        PasswordCase{"Matching", 1, QStringLiteral("new"), QStringLiteral("new"), QString(), 1, QStringLiteral("new")},
        // Mode 0 drops the texts; the password committed earlier stays.
        PasswordCase{"ModeZeroDropsTheTexts", 0, QStringLiteral("typed"), QStringLiteral("other"), QString(), 0,
                     QStringLiteral("old")}),
    [](const auto& info) { return std::string(info.param.label); });

// Three openings: the first commits "kept", the second types other texts under mode 0 and presses
// OK, and the third must show "kept" again in a disabled field. Choosing the password mode then
// only has to enable the field.
TEST_F(OptionsDialogTest, ModeZeroShowsTheEarlierPasswordWhenSwitchedBack)
{
    CPDFToolOptionsDialog& dialog = open(Page::SplitterPage);
    type(dialog, 1, QStringLiteral("kept"), QStringLiteral("kept"));
    click(&dialog, "ok");
    open(Page::SplitterPage);
    type(dialog, 0, QStringLiteral("typed"), QStringLiteral("typed"));
    click(&dialog, "ok");
    open(Page::SplitterPage);
    EXPECT_EQ(edit(&dialog, "password")->text(), QStringLiteral("kept"));
    EXPECT_FALSE(edit(&dialog, "password")->isEnabled());
    dialog.findChild<QRadioButton*>(QStringLiteral("applyPassword"))->click();
    EXPECT_TRUE(edit(&dialog, "password")->isEnabled());
}

// Both sides are checked: first the committed options, which must still be the defaults (password
// mode 0, range mode 1, empty list), then the controls after opening again, which could show stale
// input even with the options intact.
TEST_F(OptionsDialogTest, CancelRevertsEveryValue)
{
    CPDFToolOptionsDialog& dialog = open(Page::PageExtractorPage);
    type(dialog, 1, QStringLiteral("pw"), QStringLiteral("pw"));
    dialog.findChild<QRadioButton*>(QStringLiteral("rangeList"))->click();
    edit(&dialog, "pageList")->setText(QStringLiteral("2-3"));
    click(&dialog, "cancel");
    EXPECT_TRUE(sheet->AreToolsEnabled());
    EXPECT_EQ(dialog.Committed().OwnerPasswordMode, 0);
    EXPECT_EQ(dialog.Committed().PageRangeMode, 1);
    EXPECT_EQ(dialog.Committed().PageNumberList, QString());
    open(Page::PageExtractorPage);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("rangePreset"))->isChecked());
    EXPECT_EQ(edit(&dialog, "pageList")->text(), QString());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("askEachPassword"))->isChecked());
}

// The close box differs from Cancel here: after a refused OK it keeps "abc" and "abd" in the
// fields for the next opening, yet the page's job options stay at mode 0 with no password.
TEST_F(OptionsDialogTest, AfterAFailedOkAndTheCloseBoxTheFailedTextsShowAndTheJobKeepsTheCommitted)
{
    CPDFToolOptionsDialog& dialog = open(Page::MergerPage);
    type(dialog, 1, QStringLiteral("abc"), QStringLiteral("abd"));
    click(&dialog, "ok");
    ASSERT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(sheet->AreToolsEnabled());
    EXPECT_EQ(page(Page::MergerPage).GetToolJobOptions().OwnerPasswordMode, 0);
    EXPECT_EQ(page(Page::MergerPage).GetToolJobOptions().OwnerPassword, QString());
    open(Page::MergerPage);
    EXPECT_EQ(edit(&dialog, "password")->text(), QStringLiteral("abc"));
    EXPECT_EQ(edit(&dialog, "confirmation")->text(), QStringLiteral("abd"));
}

// One way to leave the dialog; the flag tells whether that way takes over the typed value.
struct ClosePath {
    const char* label;
    std::function<void(CPDFToolOptionsDialog&)> close;
    bool committed;
};

class ClosePathTest : public OptionsDialogTest, public ::testing::WithParamInterface<ClosePath>
{
};

// The field goes from its default 1 to 4, so the committed number alone shows whether the way out
// saved: 4 for OK and Return, 1 for the others.
TEST_P(ClosePathTest, EnablesTheToolsWindowAgain)
{
    CPDFToolOptionsDialog& dialog = open(Page::PageRemoverPage);
    edit(&dialog, "fromPage")->setText(QStringLiteral("4"));
    GetParam().close(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(sheet->AreToolsEnabled());
    EXPECT_EQ(dialog.Committed().FromPage, GetParam().committed ? 4 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ClosePathTest,
    ::testing::Values(
        ClosePath{"Ok", [](CPDFToolOptionsDialog& d) { d.findChild<QPushButton*>(QStringLiteral("ok"))->click(); },
                  true},
        ClosePath{"Return", [](CPDFToolOptionsDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
        ClosePath{"Cancel",
                  [](CPDFToolOptionsDialog& d) { d.findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
                  false},
        ClosePath{"Escape", [](CPDFToolOptionsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        ClosePath{"CloseBox", [](CPDFToolOptionsDialog& d) { d.close(); }, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OptionsDialogTest, ArrowsStepAndOkRefusesWhatIsOutOfRange)
{
    CPDFToolOptionsDialog& dialog = open(Page::SplitterPage);
    QLineEdit* parts = edit(&dialog, "partCount");
    // Finds the buttons by their order under the field's parent widget: 0 steps up and 1 steps
    // down. A change in the order in which the dialog creates them would swap the two.
    const auto arrow = [&](const char* field, int row) {
        QWidget* arrows = edit(&dialog, field)->parentWidget();
        QList<QAbstractButton*> buttons = arrows->findChildren<QAbstractButton*>();
        buttons.at(row)->click();
    };
    arrow("partCount", 1); // down at 1 stays 1
    EXPECT_EQ(parts->text(), QStringLiteral("1"));
    // The up arrow may step past the limit, from 9999999 to 10000000; the upper bound is enforced
    // when OK is pressed.
    parts->setText(QStringLiteral("9999999"));
    arrow("partCount", 0);
    EXPECT_EQ(parts->text(), QStringLiteral("10000000"));
    click(&dialog, "ok");
    ASSERT_EQ(prompts->texts(), QStringList{QStringLiteral("Please enter an integer between 1 and 9999999.")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Committed().SplitPartCount, 1);
    const struct {
        QString text;
        QString message;
    } rows[] = {{QStringLiteral("0"), QStringLiteral("Please enter an integer between 1 and 9999999.")},
                {QString(), QStringLiteral("Please enter an integer.")}};
    // The prompts pile up over the test, so each row looks at the last one. Empty text has its own
    // message, apart from that for a number out of range, and each refusal puts the focus back in
    // the field.
    for (const auto& row : rows) {
        parts->setText(row.text);
        click(&dialog, "ok");
        EXPECT_EQ(prompts->texts().last(), row.message);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), parts);
    }
    parts->setText(QStringLiteral("3"));
    click(&dialog, "ok");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Committed().SplitPartCount, 3);
}

// Clicks the three range modes one after another in the same dialog, so each row also proves that
// the controls of the mode before it were disabled again.
TEST_F(OptionsDialogTest, RangeModeEnablesItsControls)
{
    CPDFToolOptionsDialog& dialog = open(Page::PageExtractorPage);
    const struct {
        const char* radio;
        bool fromTo;
        bool preset;
        bool list;
    } rows[] = {
        {"rangeFromTo", true, false, false}, {"rangePreset", false, true, false}, {"rangeList", false, false, true}};
    for (const auto& row : rows) {
        dialog.findChild<QRadioButton*>(QString::fromLatin1(row.radio))->click();
        EXPECT_EQ(edit(&dialog, "fromPage")->isEnabled(), row.fromTo) << row.radio;
        EXPECT_EQ(edit(&dialog, "toPage")->isEnabled(), row.fromTo) << row.radio;
        EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("preset"))->isEnabled(), row.preset) << row.radio;
        EXPECT_EQ(edit(&dialog, "pageList")->isEnabled(), row.list) << row.radio;
    }
}

} // namespace
