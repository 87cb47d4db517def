#include "controls/dialogs/CCheckMessageBox.h"
#include "controls/dialogs/CMessageBox.h"

#include "ScriptedPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the message box once it is open.
void whenBoxOpens(const std::function<void(QMessageBox*)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

MessageRequest plainRequest(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("Building...");
    return request;
}

QString checkBoxText(QMessageBox* box)
{
    return box->checkBox() ? box->checkBox()->text() : QString();
}

} // namespace

TEST(CCheckMessageBoxTest, DefaultTextsDependOnTheButtons)
{
    CCheckMessageBox box(nullptr);
    EXPECT_EQ(box.CheckBoxTextFor(QMessageBox::Ok), QStringLiteral("Do not show again"));
    EXPECT_EQ(box.CheckBoxTextFor(QMessageBox::Yes | QMessageBox::No), QStringLiteral("Do not ask again"));
    EXPECT_EQ(box.CheckBoxTextFor(QMessageBox::Ok | QMessageBox::Cancel), QStringLiteral("Do not ask again"));
}

TEST(CCheckMessageBoxTest, TickedBoxIsReadAfterCloseWhicheverButton)
{
    CCheckMessageBox box(nullptr);
    box.SetCheckBoxTexts(QStringLiteral("ok text"), QStringLiteral("Always skip building unsupported image files"));
    QString shown;
    whenBoxOpens([&shown](QMessageBox* open) {
        shown = checkBoxText(open);
        open->checkBox()->click();
        open->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(box.Show(QStringLiteral("Can't load image file \"a.png\"."), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No, QStringLiteral("Building...")),
              QMessageBox::No);
    EXPECT_EQ(shown, QStringLiteral("Always skip building unsupported image files"));
    EXPECT_TRUE(box.IsChecked());

    // A second box of the same object opens ticked.
    bool openedTicked = false;
    whenBoxOpens([&openedTicked](QMessageBox* open) {
        openedTicked = open->checkBox()->isChecked();
        open->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(box.Show(QStringLiteral("again"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                       QStringLiteral("Building...")),
              QMessageBox::Yes);
    EXPECT_TRUE(openedTicked);
    EXPECT_TRUE(box.IsChecked());
}

// Texts set for one question must not show up in a later, unrelated box.
TEST(CCheckMessageBoxTest, TextsOfOneQuestionDoNotLeakIntoLaterBoxes)
{
    {
        CCheckMessageBox first(nullptr);
        first.SetCheckBoxTexts(QStringLiteral("Always skip"), QStringLiteral("Always skip"));
    }
    CCheckMessageBox later(nullptr);
    QString shown;
    whenBoxOpens([&shown](QMessageBox* open) {
        shown = checkBoxText(open);
        open->button(QMessageBox::Ok)->click();
    });
    later.Show(QStringLiteral("Done."), QMessageBox::Information, QMessageBox::Ok, QStringLiteral("Building..."));
    EXPECT_EQ(shown, QStringLiteral("Do not show again"));
    EXPECT_FALSE(later.IsChecked());
}

TEST(CMessageBoxTest, CheckBoxRequestShowsItsOwnTextAndReturnsItsState)
{
    MessageRequest request;
    request.text = QStringLiteral("Go on?");
    request.caption = QStringLiteral("Building...");
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::YesNo;
    request.checkBoxText = QStringLiteral("Always skip building unsupported PDF pages");
    QString shown;
    QString caption;
    whenBoxOpens([&](QMessageBox* open) {
        shown = checkBoxText(open);
        caption = open->windowTitle();
        open->checkBox()->click();
        open->button(QMessageBox::Yes)->click();
    });
    const MessageReply reply = CMessageBox::Show(nullptr, request);
    EXPECT_EQ(reply.result, MessageResult::Yes);
    EXPECT_TRUE(reply.checked);
    EXPECT_EQ(shown, request.checkBoxText);
    EXPECT_EQ(caption, request.caption);

    // A plain message has no check box at all.
    bool hadCheckBox = true;
    whenBoxOpens([&hadCheckBox](QMessageBox* open) {
        hadCheckBox = open->checkBox() != nullptr;
        open->button(QMessageBox::Ok)->click();
    });
    const MessageReply plain = CMessageBox::Show(nullptr, plainRequest(QStringLiteral("Done.")));
    EXPECT_EQ(plain.result, MessageResult::Ok);
    EXPECT_FALSE(hadCheckBox);
}

TEST(CMessageBoxTest, ScriptedRepliesAnswerInOrderAndAreRecorded)
{
    ScriptedPrompts prompts({MessageResult::Yes, false});
    prompts.push(MessageResult::No, true);
    const MessageReply first = CMessageBox::Show(nullptr, plainRequest(QStringLiteral("one")));
    const MessageReply second = CMessageBox::Show(nullptr, plainRequest(QStringLiteral("two")));
    EXPECT_EQ(first.result, MessageResult::No);
    EXPECT_TRUE(first.checked);
    EXPECT_EQ(second.result, MessageResult::Yes);
    EXPECT_EQ(prompts.texts(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// Fault guarded: a short message under a long caption ("Searching PDF
// Files Ok!" under "PDF Document Info Finder") made a box so narrow that
// the title bar, with its icon and buttons, cut the caption short.
TEST(CMessageBoxTest, ShortTextKeepsALongCaptionWhole)
{
    MessageRequest request = plainRequest(QStringLiteral("Searching PDF Files Ok!"));
    request.caption = QStringLiteral("PDF Document Info Finder");
    request.icon = MessageIcon::Information;
    int width = 0;
    int needed = 0;
    whenBoxOpens([&](QMessageBox* box) {
        const QFontMetrics metrics(box->font());
        // The caption, and about six lines' room for the title bar's icon and buttons.
        needed = metrics.horizontalAdvance(request.caption) + 6 * metrics.height();
        width = box->width();
        box->accept();
    });
    CMessageBox::Show(nullptr, request);
    EXPECT_GE(width, needed);
}

// Fault guarded: with the caption's room set as the text's minimum width,
// a text longer than that made a box of the caption's width showing the
// first words of each line and nothing more.
TEST(CMessageBoxTest, LongTextIsShownWhole)
{
    MessageRequest request = plainRequest(
        QStringLiteral("The new passwords can't be stored now: the key file \"/home/someone/.local/share/Velmora/"
                       "settings.key\" can't be written: its folder can't be made, and no desktop keyring runs "
                       "in this session.\nThey are used until the program closes. The passwords stored before "
                       "are kept as they are, and are the ones used after that."));
    request.caption = QStringLiteral("PDF Settings");
    request.icon = MessageIcon::Warning;
    QSize shown;
    QSize needed;
    whenBoxOpens([&](QMessageBox* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown = label->size();
        needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        box->accept();
    });
    CMessageBox::Show(nullptr, request);
    EXPECT_GE(shown.width(), needed.width());
    EXPECT_GE(shown.height(), needed.height());
}

// Fault guarded: a destination name of a megabyte was echoed whole into
// the box, which no screen could show and which took seconds to lay out.
TEST(CMessageBoxTest, VeryLongNameIsShortenedInItsMiddle)
{
    const QString name = QStringLiteral("/home/someone/") + QString(1 << 20, u'x') + QStringLiteral("-end.pdf");
    MessageRequest request = plainRequest(
        QStringLiteral("Creating destination PDF file failed.\n\"%1\" can't be written: it is a folder.").arg(name));
    request.icon = MessageIcon::Error;
    QString shown;
    whenBoxOpens([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    CMessageBox::Show(nullptr, request);
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Creating destination PDF file failed."));
    EXPECT_LT(lines[1].size(), 1000);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"/home/someone/xxx"))) << lines[1].left(40).toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("xxx-end.pdf\" can't be written: it is a folder.")))
        << lines[1].right(60).toStdString();
    EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
}
