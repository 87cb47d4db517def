/*
 * Tests the PDF security page and, in a last test with its own profile, the document info page. On
 * the security page the level and the two password switches decide together which controls are
 * enabled, and OK commits the values only if the password checks pass. A table of cases pairs the
 * typed passwords with the message that should appear. Both pages are also checked for what is
 * committed once the dialog has closed.
 */
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"

#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsDocumentInfoPropertyPage.h"
#include "SettingsPageFixture.h"
#include "TempProfile.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kLevel = QStringLiteral("SecurityLevel");
const QString kUser = QStringLiteral("User Password (required to open the PDF document)");
const QString kOwner = QStringLiteral("Owner Password (required to change PDF document permission)");
const QString kShow = QStringLiteral("Show password");
// The doubled ampersand is how Qt writes a literal one in a button text. The search needs the text
// as set, not as shown on screen.
const QStringList kBasic = {QStringLiteral("Disable printing"), QStringLiteral("Disable modifying"),
                            QStringLiteral("Disable copying && extracting"), QStringLiteral("Disable comments")};
// These switches need more than the owner password: they stay disabled at Rc4_40 and become
// available at Aes_128.
const QStringList kExtended = {QStringLiteral("Disable assembling"), QStringLiteral("Disable accessibility"),
                               QStringLiteral("Disable form field filling"),
                               QStringLiteral("Disable high-resolution printing")};

class SecurityPageTest : public SheetPageTest
{
protected:
    SecurityPageTest()
        : SheetPageTest(QStringLiteral("PDF Security"))
    {
    }
    bool enabled(const QString& text) const { return run->button(text)->isEnabled(); }
    // With expected false this asks that all of them are disabled, which is stricter than the
    // negation of a call with true: one enabled switch among disabled ones makes both calls return
    // false.
    bool allEnabled(const QStringList& texts, bool expected) const
    {
        for (const QString& text : texts) {
            if (enabled(text) != expected)
                return false;
        }
        return true;
    }
    void passwords(const QString& user, const QString& userConfirm, const QString& owner, const QString& ownerConfirm)
    {
        run->type(QStringLiteral("UserPassword"), user);
        run->type(QStringLiteral("UserPasswordConfirm"), userConfirm);
        run->type(QStringLiteral("OwnerPassword"), owner);
        run->type(QStringLiteral("OwnerPasswordConfirm"), ownerConfirm);
    }
};

} // namespace

TEST_F(SecurityPageTest, AFreshProfileHasNothingToChoose)
{
    EXPECT_EQ(run->combo(kLevel)->currentText(), QStringLiteral("No Password (Default)"));
    EXPECT_TRUE(allEnabled({kUser, kOwner, kShow}, false));
    EXPECT_TRUE(allEnabled(kBasic + kExtended, false));
    EXPECT_FALSE(run->edit(QStringLiteral("UserPassword"))->isEnabled());
    EXPECT_EQ(run->edit(QStringLiteral("UserPassword"))->echoMode(), QLineEdit::Password);
}

// Walks through the dependencies step by step: a level enables the password switches, the owner
// switch enables the basic permissions, and a higher level adds the extended ones.
TEST_F(SecurityPageTest, LevelsAndSwitchesEnableWhatTheyAllow)
{
    run->choose(kLevel, Rc4_40);
    EXPECT_TRUE(allEnabled({kUser, kOwner, kShow}, true));
    EXPECT_TRUE(allEnabled(kBasic + kExtended, false));
    run->check(kOwner, true);
    EXPECT_TRUE(allEnabled(kBasic, true));
    EXPECT_TRUE(allEnabled(kExtended, false));
    // The owner switch stays checked while the level changes, so the extended switches have to
    // follow the level at once.
    run->choose(kLevel, Aes_128);
    EXPECT_TRUE(allEnabled(kBasic + kExtended, true));

    // The owner switch is cleared first, so that it can only be checked again as a result of
    // checking the user switch.
    run->check(kOwner, false);
    run->check(kUser, true);
    EXPECT_TRUE(run->button(kOwner)->isChecked()); // a user password needs an owner password
    EXPECT_TRUE(run->edit(QStringLiteral("OwnerPasswordConfirm"))->isEnabled());
    // The dependency works the other way too: without an owner password the user password cannot
    // stay on.
    run->check(kOwner, false);
    EXPECT_FALSE(run->button(kUser)->isChecked());

    run->check(kShow, true);
    EXPECT_EQ(run->edit(QStringLiteral("OwnerPassword"))->echoMode(), QLineEdit::Normal);
}

// One set of switches and typed passwords, with the message OK should give for it.
struct SecurityCheckCase {
    const char* name;
    int level;
    bool user;
    bool owner;
    const char* passwords[4]; // user, confirm, owner, confirm
    const char* message; // empty: OK passes
};

class SecurityCheckTable : public SecurityPageTest, public ::testing::WithParamInterface<SecurityCheckCase>
{
};

TEST_P(SecurityCheckTable, ChecksInOrder)
{
    const SecurityCheckCase& c = GetParam();
    // The switches are disabled at the fresh profile's level 0, so a high level is set first to
    // make them usable. The level of the case follows only after everything else is entered.
    run->choose(kLevel, 4);
    // A user password turns the owner switch on by itself, so owner is checked for either flag to
    // agree with that.
    run->check(kOwner, c.owner || c.user);
    run->check(kUser, c.user);
    // The passwords of the table are UTF-8 and hold letters such as ü and Α, which fromLatin1()
    // would split into wrong characters.
    passwords(QString::fromUtf8(c.passwords[0]), QString::fromUtf8(c.passwords[1]), QString::fromUtf8(c.passwords[2]),
              QString::fromUtf8(c.passwords[3]));
    run->choose(kLevel, c.level); // switches left on below level 1 are still checked
    ExpectOkOutcome(*run, prompts, c.message, QStringLiteral("PDF Security"), QStringLiteral("PDF Security"));
    if (!std::string(c.message).empty()) {
        // 0 is the level of the fresh profile, so a refused OK has left the committed values
        // untouched.
        EXPECT_EQ(sheet.GetPDFSecurityPropertyPage()->Committed().SecurityLevel, 0);
    }
}

// A confirmation without a password, "" against "a", is reported as a mismatch, while two empty
// fields are reported as a missing password. Equal owner and user passwords are refused, but the
// comparison minds case, so "Same" and "same" pass. The letters of "Grüße€" and "Œuvre" are
// accepted, whereas "Αθήνα" is refused with its first Greek letter named in the message.
INSTANTIATE_TEST_SUITE_P(
    Checks, SecurityCheckTable,
    ::testing::Values(
        SecurityCheckCase{"OwnerMissing", 4, true, true, {"a", "a", "", ""}, "Please enter owner password."},
        SecurityCheckCase{"OnlyTheConfirmationTyped",
                          4,
                          true,
                          true,
                          {"", "a", "b", "b"},
                          "User password do not match, please enter again."},
        SecurityCheckCase{"UserMissing", 4, true, true, {"", "", "b", "b"}, "Please enter user password."},
        SecurityCheckCase{
            "OwnerMismatch", 2, false, true, {"", "", "b", "c"}, "Owner password do not match, please enter again."},
        SecurityCheckCase{"SamePasswords",
                          4,
                          true,
                          true,
                          {"same", "same", "same", "same"},
                          "Owner password is same with user password.\n"
                          "For the sake of security, please make them different."},
        SecurityCheckCase{"DifferingInCaseOnly", 4, true, true, {"Same", "Same", "same", "same"}, ""},
        SecurityCheckCase{"StillCheckedAtLevelNone", 0, false, true, {"", "", "", ""}, "Please enter owner password."},
        SecurityCheckCase{"LatinLettersFit", 1, true, true, {"Grüße€", "Grüße€", "Œuvre", "Œuvre"}, ""},
        SecurityCheckCase{"GreekDoesNotFit",
                          4,
                          true,
                          true,
                          {"Αθήνα", "Αθήνα", "owner", "owner"},
                          "The user password holds \"Α\", a character a PDF password cannot hold.\n"
                          "Please use Latin letters, digits and common signs only."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecurityPageTest, CancelBringsBackTheLastAppliedValues)
{
    run->choose(kLevel, 3);
    run->check(kOwner, true);
    // The user fields stay empty because only the owner switch is on, and OK asks for a user
    // password only when its own switch is checked.
    passwords(QString(), QString(), QStringLiteral("o"), QStringLiteral("o"));
    ASSERT_TRUE(run->ok());
    reopen();
    run->choose(kLevel, 0);
    run->type(QStringLiteral("OwnerPassword"), QStringLiteral("changed"));
    // The second session changed the level and the password. After Cancel the reopened controls
    // must show 3 and "o" again, and the committed password must never have changed.
    run->cancel();
    reopen();
    EXPECT_EQ(run->combo(kLevel)->currentIndex(), 3);
    EXPECT_EQ(run->edit(QStringLiteral("OwnerPassword"))->text(), QStringLiteral("o"));
    EXPECT_EQ(sheet.GetPDFSecurityPropertyPage()->Committed().OwnerPassword, QStringLiteral("o"));
}

TEST(CPDFSettingsDocumentInfoPropertyPageTest, ShowsTheCreatorAndCommitsOnOkOnly)
{
    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    {
        // The driver lives in an inner block, so it is gone before the committed values are read.
        SheetDriver run(sheet);
        ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
        for (const char* name : {"Title", "Author", "Subject", "Keywords", "BaseLink"})
            EXPECT_EQ(run.edit(QLatin1String(name))->text(), QString()) << name;
        EXPECT_EQ(run.edit(QStringLiteral("Creator"))->text(), QStringLiteral("Velmora PDF Manager Lite 4.0"));
        // The creator is shown for information only and cannot be edited.
        EXPECT_FALSE(run.edit(QStringLiteral("Creator"))->isEnabled());
        // Greek letters with accents here, and a comma, a semicolon and quotes in the keywords,
        // show that the texts are committed unchanged.
        run.type(QStringLiteral("Author"), QStringLiteral("Ἀριστοτέλης"));
        run.type(QStringLiteral("Keywords"), QStringLiteral("a, b; \"c\""));
        EXPECT_TRUE(run.ok());
    }
    // The page object belongs to the sheet and not to the dialog session, so its committed values
    // can still be read here.
    const CPDFSettingsDocumentInfoPropertyPage& page = *sheet.GetDocumentInfoPropertyPage();
    EXPECT_EQ(page.Committed().Author, QStringLiteral("Ἀριστοτέλης"));
    EXPECT_EQ(page.Committed().Keywords, QStringLiteral("a, b; \"c\""));
}
