#include "engine/ui/CDestinationExistsDialog.h"

#include "EventWait.h"
#include "ScriptedPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    bool refused;
    bool isError;
};

class NewFileNameTable : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NewFileNameTable, IsCheckedBeforeItIsAccepted)
{
    bool isError = false;
    const QString refusal = CDestinationExistsDialog::CheckNewFileName(QString::fromUtf8(GetParam().name), &isError);
    EXPECT_EQ(!refusal.isEmpty(), GetParam().refused) << GetParam().name;
    EXPECT_EQ(isError, GetParam().isError) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, NewFileNameTable,
                         ::testing::Values(NameCase{"new", false, false}, NameCase{"Größe 2", false, false},
                                           NameCase{"", true, false}, NameCase{"a*b", true, true},
                                           NameCase{"a<b", true, true}, NameCase{"why?", true, true},
                                           NameCase{"dir/name", true, true}, NameCase{"a\\b", true, true},
                                           NameCase{"c:x", true, true}, NameCase{"\"q\"", true, true},
                                           NameCase{"a|b", true, true}, NameCase{"a>b", true, true}));

TEST(CDestinationExistsDialogTest, MessagesAreTheProgramsOwn)
{
    EXPECT_EQ(CDestinationExistsDialog::CheckNewFileName(QString()), QStringLiteral("Please enter PDF file name."));
    EXPECT_EQ(CDestinationExistsDialog::CheckNewFileName(QStringLiteral("*")),
              QStringLiteral("File name can't include following characters:\n\\ / : * ? \" < > |"));
}

QRadioButton* choiceButton(CDestinationExistsDialog& dialog, const char* text)
{
    for (auto* button : dialog.findChildren<QRadioButton*>()) {
        if (button->text() == QLatin1String(text))
            return button;
    }
    return nullptr;
}

TEST(CDestinationExistsDialogTest, EditFollowsTheChoiceAndOverwriteIsDisabledForPdfSources)
{
    CDestinationExistsDialog dialog;
    dialog.SetExistingPath(QStringLiteral("Report.pdf"));
    dialog.SetHasPdfSources(true);
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled()); // "Enter a new PDF file name" is the first choice
    EXPECT_FALSE(choiceButton(dialog, "Overwrite the PDF file")->isEnabled());
    choiceButton(dialog, "Skip building the PDF file")->click();
    EXPECT_FALSE(edit->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice(), ExistsSkip);
}

// The question asks through Ask as the job does; the keys typed while it
// is open go where the cursor is, and Return answers. Fault guarded: the
// cursor started on the first choice, so a typed name went nowhere.
TEST(CDestinationExistsDialogTest, TypedKeysGoIntoTheNameField)
{
    struct Row {
        int choice; // the choice the question opens with
        const char* answerName; // what the answer holds afterwards
        int answerChoice;
    };
    ScriptedPrompts prompts;
    for (const Row& row : {Row{ExistsAskNewName, "Fresh", ExistsAskNewName}, Row{ExistsSkip, "", ExistsSkip}}) {
        DestinationExistsQuestion question;
        question.ExistingFileName = QStringLiteral("Report.pdf");
        question.Choice = row.choice;
        QTimer::singleShot(0, [] {
            QWidget* open = QApplication::activeModalWidget();
            ASSERT_NE(open, nullptr);
            // Keys go to the widget with the cursor, else to the window.
            QWidget* keys = open->focusWidget() ? open->focusWidget() : open;
            QTest::keyClicks(keys, QStringLiteral("Fresh"));
            QTest::keyClick(keys, Qt::Key_Return);
            // Return refused (the box is answered): the question is closed, unanswered.
            QTimer::singleShot(0, open, [open] { open->close(); });
        });
        ASSERT_TRUE(CDestinationExistsDialog::Ask(nullptr, question)) << "Return did not answer";
        EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'|').toStdString();
        EXPECT_EQ(question.Choice, row.answerChoice);
        EXPECT_EQ(question.NewFileName, QString::fromLatin1(row.answerName));
    }
}

// Choosing "Enter a new PDF file name" with the mouse puts the cursor in the
// name field, whose remembered name is selected, so typing replaces it.
TEST(CDestinationExistsDialogTest, ChoosingANewNameMovesTheCursorThere)
{
    CDestinationExistsDialog dialog;
    dialog.SetChoice(ExistsAutoRename);
    dialog.SetNewFileName(QStringLiteral("Old"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kEventWaitMs));
    auto* edit = dialog.findChild<QLineEdit*>();
    EXPECT_NE(dialog.focusWidget(), edit);
    QTest::mouseClick(choiceButton(dialog, "Enter a new PDF file name"), Qt::LeftButton);
    EXPECT_EQ(dialog.focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("New"));
    EXPECT_EQ(edit->text(), QStringLiteral("New"));
}

TEST(CDestinationExistsDialogTest, RefusedNameKeepsTheDialogOpen)
{
    CDestinationExistsDialog dialog;
    dialog.SetNewFileName(QStringLiteral("bad*name"));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("File name can't include")));
    dialog.SetNewFileName(QStringLiteral("good"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetNewFileName(), QStringLiteral("good"));
    EXPECT_EQ(dialog.GetChoice(), ExistsAskNewName);
}

} // namespace
