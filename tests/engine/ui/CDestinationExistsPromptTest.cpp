/*
 * Checks that a worker thread can ask what to do about an existing destination file and is held
 * until the dialog is answered on the GUI thread. A timer there fills in the dialog while the test
 * serves events, and the answer returns in the worker's own question object.
 */
#include "engine/ui/CDestinationExistsPrompt.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "UserInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Answers the dialog from inside its own modal loop: types a name and accepts.
void answerWhenShown(const QString& name, bool& answered)
{
    // Polls, because the moment the worker's dialog opens is not known. deleteLater() is used
    // since the timer is removed from within its own timeout handler.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, name, &answered] {
        if (auto* dialog = qobject_cast<CDestinationExistsDialog*>(QApplication::activeModalWidget())) {
            dialog->findChild<QLineEdit*>()->setText(name);
            dialog->accept();
            answered = true;
            timer->deleteLater();
        }
    });
    timer->start(20);
}

TEST(CDestinationExistsPromptTest, AWorkerWaitsForTheAnswerGivenOnTheGuiThread)
{
    CDestinationExistsPrompt prompt;
    DestinationExistsQuestion question;
    question.ExistingFileName = QStringLiteral("Report.pdf");
    std::atomic<bool> done = false;
    bool accepted = false;
    std::thread worker([&] {
        accepted = prompt.AskDestinationExists(question);
        done = true;
    });
    bool answered = false;
    answerWhenShown(QStringLiteral("Report 2026"), answered);
    // Events must be served before the join, or the dialog could never open.
    EXPECT_TRUE(UserInput::waitFor([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(question.Choice, ExistsAskNewName);
    EXPECT_EQ(question.NewFileName, QStringLiteral("Report 2026"));
}

} // namespace
