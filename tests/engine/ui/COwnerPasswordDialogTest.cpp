/*
 * Checks the owner password dialog without showing it: fields are filled in directly, OK is given
 * by calling accept(), and the outcome is read from the dialog's result, its getters and the
 * recorded prompts. A table covers accepted and refused input, and a separate test covers how a
 * given question fills the dialog.
 */
#include "engine/ui/COwnerPasswordDialog.h"

#include "ScriptedPrompts.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct OkCase {
    const char* name;
    const char* password;
    const char* confirmation;
    bool skip;
    const char* refusal; // "" when OK is accepted
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the struct's raw
// bytes.
void PrintTo(const OkCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnerPasswordDialogOkTest : public ::testing::TestWithParam<OkCase>
{
};

TEST_P(OwnerPasswordDialogOkTest, OkAcceptsOrRefusesWithItsMessage)
{
    const OkCase& c = GetParam();
    // Records the message a refusal raises, so its text, caption and icon can be compared without
    // a box waiting for a click.
    ScriptedPrompts prompts;
    COwnerPasswordDialog dialog;
    dialog.SetCurrentFile(QStringLiteral("/home/ann/locked.pdf"));
    dialog.PasswordEdit()->setText(QString::fromUtf8(c.password));
    dialog.ConfirmationEdit()->setText(QString::fromUtf8(c.confirmation));
    dialog.SkipBox()->setChecked(c.skip);
    dialog.accept();

    const QString refusal = QString::fromLatin1(c.refusal);
    if (refusal.isEmpty()) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.requests().isEmpty());
        EXPECT_EQ(dialog.IsSkipChecked(), c.skip);
        EXPECT_EQ(dialog.GetPassword(), QString::fromUtf8(c.password));
        return;
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Has to stop the test on failure, as first() on an empty list is not allowed.
    ASSERT_EQ(prompts.requests().size(), 1);
    EXPECT_EQ(prompts.requests().first().text, refusal);
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("Enter PDF Password"));
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
    // Nothing is committed by a refused OK.
    EXPECT_TRUE(dialog.GetPassword().isEmpty());
    EXPECT_FALSE(dialog.IsSkipChecked());
}

// Two empty fields are equal, so comparing them alone would accept the BothEmpty row; it expects
// the request for a password instead. "Secret" against "secret" must be refused, so the comparison
// respects case.
INSTANTIATE_TEST_SUITE_P(Cases, OwnerPasswordDialogOkTest,
                         ::testing::Values(OkCase{"Matching", "s3cret word", "s3cret word", false, ""},
                                           OkCase{"BothEmpty", "", "", false, "Please enter owner password."},
                                           OkCase{"ConfirmationEmpty", "secret", "", false,
                                                  "Owner password do not match, please enter again."},
                                           OkCase{"DifferInCaseOnly", "Secret", "secret", false,
                                                  "Owner password do not match, please enter again."},
                                           // Skip needs no password, and none is made up for it.
                                           OkCase{"SkipWithEmptyFields", "", "", true, ""}));

TEST(OwnerPasswordDialogTest, ShowsTheQuestionItWasGivenAndKeepsSetAsDefaultHidden)
{
    OwnerPasswordQuestion question;
    question.CurrentFile = QStringLiteral("/data/a.pdf");
    question.Password = question.Confirmation = QStringLiteral("typed before");
    COwnerPasswordDialog dialog;
    dialog.SetQuestion(question);
    EXPECT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("typed before"));
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ConfirmationEdit()->echoMode(), QLineEdit::Password);
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    // One box is Skip, and the loop below checks the other. The exact count makes a newly added
    // box fail here first.
    ASSERT_EQ(boxes.size(), 2);
    for (QCheckBox* box : boxes) {
        if (box != dialog.SkipBox()) {
            // isHidden() is true only for a widget that was itself hidden. The dialog is never
            // shown, so isVisible() would be false for both boxes and prove nothing.
            EXPECT_TRUE(box->isHidden());
            EXPECT_FALSE(box->isEnabled());
        }
    }
}

} // namespace
