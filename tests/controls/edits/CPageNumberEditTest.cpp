/*
 * Checks which characters a page-number edit takes when a page list is typed into it, and what its
 * editing keys, shortcuts and paste do. Typed input arrives as key events, one character at a
 * time, so the key handling decides what stays; text set by code or pasted takes another route and
 * is expected whole. Each test works on an edit of its own, but the clipboard is shared by the
 * whole application.
 */
#include "controls/edits/CPageNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends each character as a typed key, as a keyboard layout would.
QString typed(const QString& keys)
{
    CPageNumberEdit edit;
    for (QChar c : keys) {
        // The key code is left unknown, so the event's text alone tells what was typed. That way
        // control characters and digits outside ASCII can be sent like any other character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&edit, &press);
    }
    return edit.text();
}

} // namespace

// The list holds a reversed range, 8-2, ranges open at one end, and half-typed states such as "6-"
// on the way to "6-20". The edit must take them all, since refusing one would make the longer
// entry impossible to type.
TEST(CPageNumberEditTest, TypingAPageListWorksCharacterByCharacter)
{
    EXPECT_EQ(typed(QStringLiteral("1, 3, 6-20, 8-2, -18, 6-")), QStringLiteral("1, 3, 6-20, 8-2, -18, 6-"));
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The other two strings are read as UTF-8.
struct DroppedCase {
    const char* name;
    const char* keys;
    const char* expected;
};

class CPageNumberEditDropTest : public ::testing::TestWithParam<DroppedCase>
{
};

TEST_P(CPageNumberEditDropTest, OnlyPageListCharactersAreTaken)
{
    EXPECT_EQ(typed(QString::fromUtf8(GetParam().keys)), QString::fromUtf8(GetParam().expected));
}

// Some literals are split because a hex escape swallows every hex digit after it: without the
// break, the 2 would become part of the escape instead of a typed character.
INSTANTIATE_TEST_SUITE_P(Table, CPageNumberEditDropTest,
                         ::testing::Values(DroppedCase{"Letters", "1a2B3", "123"},
                                           DroppedCase{"FullStopAndSemicolon", "4.5;6", "456"},
                                           DroppedCase{"Plus", "1+2", "12"},
                                           DroppedCase{"NonAsciiDigits",
                                                       "1\xd9\xa3"
                                                       "2",
                                                       "12"},
                                           DroppedCase{"ControlCharacters",
                                                       "1\x01\x16\x1a"
                                                       "2",
                                                       "12"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CPageNumberEditTest, BackspaceDeleteAndCursorKeysKeepTheirMeaning)
{
    CPageNumberEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("1-20"));
    // The text goes from "1-20" to "1-2" here, to "-2" after Home and Delete, and to "-25" once 5
    // is typed at the end.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(edit.text(), QStringLiteral("-25"));
}

TEST(CPageNumberEditTest, ClipboardShortcutsAreDroppedButCodeAndPasteAreNotFiltered)
{
    QApplication::clipboard()->setText(QStringLiteral("pages 7"));
    CPageNumberEdit edit;
    edit.setText(QStringLiteral("x1"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("x1"));

    // The context menu's Paste goes through the same slot.
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("x1pages 7"));
}

// Fault guarded: Ctrl+A was dropped with the clipboard shortcuts, so typing
// 99 after it gave "1, 3, 11-13, 15-99".
TEST(CPageNumberEditTest, SelectAllSelectsTheListSoTypingReplacesIt)
{
    CPageNumberEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("1, 3, 11-13, 15-"));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1, 3, 11-13, 15-"));
    QTest::keyClicks(&edit, QStringLiteral("99"));
    EXPECT_EQ(edit.text(), QStringLiteral("99"));
}
