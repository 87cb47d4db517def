#include "app/startup/CMessageBoxCopy.h"

#include "UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

// Ctrl+C in a message box, pressed as a user presses it (to the widget
// with the focus), puts what the box says on the clipboard; other keys and
// other windows are left alone.
TEST(CMessageBoxCopyTest, CtrlCCopiesWhatTheBoxSays)
{
    CMessageBoxCopy copy;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("PDF File Merger"),
                    QStringLiteral("The disk /mnt/share does not answer,\nplease try again when it does."),
                    QMessageBox::Ok | QMessageBox::Cancel);
    ASSERT_TRUE(UserInput::activate(&box));
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    UserInput::pressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("---------------------------\n"
                             "PDF File Merger\n"
                             "---------------------------\n"
                             "The disk /mnt/share does not answer,\nplease try again when it does.\n"
                             "---------------------------\n"
                             "OK   Cancel\n"
                             "---------------------------\n"));
    EXPECT_TRUE(box.isVisible()) << "the copy closed the box";
}
