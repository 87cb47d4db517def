/*
 * Drives a colour picker and its popup with synthetic key and mouse events, then checks the
 * highlight, the resulting colour, the signals, the tips and the placement. The fixture holds a
 * shown window with one picker; tests open the popup through open() and steer it with key(),
 * mouseTo() or release(). Two tables of cases cover arrow-key moves and the ways a popup can end.
 * A popup pointer must not be used after its popup has closed, so reopening fetches a new one.
 */
#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "EventWait.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBlack = CColorPicker::MakeColor(0, 0, 0);
constexpr COLORREF kRed = CColorPicker::MakeColor(255, 0, 0);
// A colour with no cell of its own in the grid, so the popup marks the custom cell for it.
constexpr COLORREF kOffTable = CColorPicker::MakeColor(1, 2, 3);
constexpr int kAutomatic = CColorPickerPopup::AutomaticCell;
constexpr int kCustom = CColorPickerPopup::CustomCell;

class CColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        picker = new CColorPicker;
        layout->addWidget(picker);
        layout->addStretch();
        window.resize(200, 120);
        window.show();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));
    }

    // The chooser is static, and the result test installs a lambda that refers to its own local
    // variables. It has to be removed before another test could call it.
    void TearDown() override { CColorPickerPopup::SetCustomColorChooser(nullptr); }

    CColorPickerPopup* open(COLORREF colour)
    {
        picker->SetColor(colour);
        picker->click();
        return picker->GetPopup();
    }

    static void key(CColorPickerPopup* popup, int k) { QTest::keyClick(popup, Qt::Key(k)); }

    static void mouseTo(CColorPickerPopup* popup, int cell)
    {
        const QPoint at = popup->CellRect(cell).center();
        QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(popup, &move);
    }

    static void release(CColorPickerPopup* popup, const QPoint& at)
    {
        // No press comes before it. The left button is named as the cause while the set of buttons
        // still held is empty, as Qt reports a real release.
        QMouseEvent up(QEvent::MouseButtonRelease, at, popup->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(popup, &up);
    }

    QWidget window;
    CColorPicker* picker = nullptr;
};

// One arrow-key step between cells. The grid cells are 0 to 39 in four rows of ten, and the two
// flags say whether the text cells are present. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct MoveCase {
    const char* name;
    int from;
    int key;
    int to;
    bool automatic = true;
    bool custom = true;
};

class CColorPickerMoveTest : public CColorPickerTest, public ::testing::WithParamInterface<MoveCase>
{
};

} // namespace

TEST_P(CColorPickerMoveTest, ArrowKeysMoveTheHighlight)
{
    const MoveCase& c = GetParam();
    // An empty text leaves the cell out of the popup. It is set before opening, so the popup
    // starts without it.
    if (!c.automatic)
        picker->SetAutomaticText(QString());
    if (!c.custom)
        picker->SetCustomText(QString());
    CColorPickerPopup* popup = open(kBlack);
    ASSERT_TRUE(popup);
    if (c.from != CColorPickerPopup::NoCell)
        popup->MoveHighlight(c.from);
    key(popup, c.key);
    EXPECT_EQ(popup->GetHighlightedCell(), c.to);
    key(popup, Qt::Key_Escape);
}

// Inside the grid Up and Down move by ten, so 3 goes to 13 and 14 to 4. Down past the last row
// leads to Custom, then Automatic, then cell 0; Up runs the other way, and an absent text cell is
// passed over. The column is not kept on wrapping: without text cells, Down from 35 lands on 0,
// not 5, and Up from 4 on 39, not 34. Left and Right move by one and cross row ends, as from 9 to
// 10.
INSTANTIATE_TEST_SUITE_P(
    Table, CColorPickerMoveTest,
    ::testing::Values(MoveCase{"DownFromAutomatic", kAutomatic, Qt::Key_Down, 0},
                      MoveCase{"DownFromCustom", kCustom, Qt::Key_Down, kAutomatic},
                      MoveCase{"DownInGrid", 3, Qt::Key_Down, 13}, MoveCase{"DownInLastRow", 35, Qt::Key_Down, kCustom},
                      MoveCase{"DownInLastRowWithoutTextCells", 35, Qt::Key_Down, 0, false, false},
                      MoveCase{"DownFromCustomWithoutAutomatic", kCustom, Qt::Key_Down, 0, false, true},
                      MoveCase{"DownFromNoCell", CColorPickerPopup::NoCell, Qt::Key_Down, kCustom},
                      MoveCase{"UpFromAutomatic", kAutomatic, Qt::Key_Up, kCustom},
                      MoveCase{"UpFromAutomaticWithoutCustom", kAutomatic, Qt::Key_Up, 39, true, false},
                      MoveCase{"UpFromCustom", kCustom, Qt::Key_Up, 39}, MoveCase{"UpInGrid", 14, Qt::Key_Up, 4},
                      MoveCase{"UpFromFirstRow", 4, Qt::Key_Up, kAutomatic},
                      MoveCase{"UpFromFirstRowWithoutAutomatic", 4, Qt::Key_Up, kCustom, false, true},
                      MoveCase{"UpFromFirstRowWithoutTextCells", 4, Qt::Key_Up, 39, false, false},
                      MoveCase{"RightOnRed", 16, Qt::Key_Right, 17}, MoveCase{"RightAtRowEnd", 9, Qt::Key_Right, 10},
                      MoveCase{"RightOnLast", 39, Qt::Key_Right, kCustom},
                      MoveCase{"RightFromAutomatic", kAutomatic, Qt::Key_Right, 0},
                      MoveCase{"RightFromCustom", kCustom, Qt::Key_Right, kAutomatic},
                      MoveCase{"LeftOnTen", 10, Qt::Key_Left, 9}, MoveCase{"LeftInRow", 25, Qt::Key_Left, 24},
                      MoveCase{"LeftOnFirst", 0, Qt::Key_Left, kAutomatic},
                      MoveCase{"LeftFromAutomatic", kAutomatic, Qt::Key_Left, kCustom},
                      MoveCase{"LeftFromCustom", kCustom, Qt::Key_Left, 39}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One way of ending the popup. An empty dialog value stands for a cancelled colour dialog, and
// when nothing is accepted the expected colour is the start colour.
struct ResultCase {
    const char* name;
    COLORREF start;
    std::vector<int> mouseCells; // highlighted in turn with the mouse
    int finishKey; // 0: a button release on the last cell
    std::optional<COLORREF> dialog;
    COLORREF expected;
    bool accepted;
};

class CColorPickerResultTest : public CColorPickerTest, public ::testing::WithParamInterface<ResultCase>
{
};

} // namespace

TEST_P(CColorPickerResultTest, TheChoiceBecomesThePickersColour)
{
    const ResultCase& c = GetParam();
    std::optional<COLORREF> dialogStart;
    // Takes the place of the colour dialog, which would wait for a user, and records the colour it
    // was offered.
    CColorPickerPopup::SetCustomColorChooser([&](COLORREF initial, QWidget*) {
        dialogStart = initial;
        return c.dialog;
    });
    CColorPickerPopup* popup = open(c.start);
    QSignalSpy accepted(picker, &CColorPicker::pickerAccepted);
    QSignalSpy cancelled(picker, &CColorPicker::pickerCancelled);
    QSignalSpy closed(picker, &CColorPicker::pickerClosed);
    for (int cell : c.mouseCells)
        mouseTo(popup, cell);
    // With no cells the release lands at (-5, -5), outside the popup, which cancels.
    if (c.finishKey)
        key(popup, c.finishKey);
    else
        release(popup, c.mouseCells.empty() ? QPoint(-5, -5) : popup->CellRect(c.mouseCells.back()).center());

    EXPECT_EQ(picker->GetColor(), c.expected);
    EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0);
    EXPECT_EQ(cancelled.count(), c.accepted ? 0 : 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(picker->IsPopupOpen());
    // The dialog is offered the picker's own colour, not that of a cell passed on the way: the
    // case that visits cell 3 first still expects red.
    if (!c.mouseCells.empty() && c.mouseCells.back() == kCustom) {
        ASSERT_TRUE(dialogStart);
        EXPECT_EQ(*dialogStart, c.start);
    }
    // The popup counts as closed at once, but the picker's pointer to it is checked only after
    // pending events have run.
    QTest::qWait(0);
    EXPECT_FALSE(picker->GetPopup());
}

// The last cell visited counts, so 12 and then 39 gives white. Return without any move accepts an
// off-table colour as it is; had the chooser been asked, its empty answer would have cancelled
// instead.
INSTANTIATE_TEST_SUITE_P(
    Table, CColorPickerResultTest,
    ::testing::Values(
        ResultCase{"NamedColourWithReturn", kBlack, {16}, Qt::Key_Return, std::nullopt, kRed, true},
        ResultCase{
            "NamedColourWithRelease", kBlack, {12, 39}, 0, std::nullopt, CColorPicker::MakeColor(255, 255, 255), true},
        ResultCase{"Automatic", kRed, {kAutomatic}, Qt::Key_Space, std::nullopt, CColorPicker::CLR_DEFAULT, true},
        ResultCase{"Custom", kRed, {kCustom}, Qt::Key_Return, kOffTable, kOffTable, true},
        ResultCase{"CustomDialogCancelled", kRed, {3, kCustom}, Qt::Key_Return, std::nullopt, kRed, false},
        ResultCase{"Escape", kBlack, {16}, Qt::Key_Escape, std::nullopt, kBlack, false},
        ResultCase{"ReturnRightAway", kOffTable, {}, Qt::Key_Return, std::nullopt, kOffTable, true},
        ResultCase{"ReleaseOutside", kBlack, {}, 0, std::nullopt, kBlack, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CColorPickerTest, TheCellsNamesAreTheirTips)
{
    CColorPickerPopup* popup = open(kBlack);
    for (int cell : {0, 9, 16, 35, 39}) {
        const QPoint at = popup->CellRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, at, popup->mapToGlobal(at));
        QApplication::sendEvent(popup, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(CColorPickerPopup::TableColor(cell).name));
    }
    EXPECT_EQ(popup->CellTip(16), QStringLiteral("Red"));
    // The trailing space belongs to the name in the table, and the comparison is exact.
    EXPECT_EQ(popup->CellTip(35), QStringLiteral("Pale green "));
    EXPECT_TRUE(popup->CellTip(kAutomatic).isEmpty());
    key(popup, Qt::Key_Escape);
}

TEST_F(CColorPickerTest, TheOpeningColourMarksItsCell)
{
    CColorPickerPopup* popup = open(kRed);
    EXPECT_EQ(popup->GetChosenCell(), 16);
    key(popup, Qt::Key_Escape);
    popup = open(kOffTable);
    EXPECT_EQ(popup->GetChosenCell(), kCustom);
    key(popup, Qt::Key_Escape);
    popup = open(CColorPicker::CLR_DEFAULT);
    EXPECT_EQ(popup->GetChosenCell(), kAutomatic);
    key(popup, Qt::Key_Escape);
}

TEST_F(CColorPickerTest, HighlightsAreReportedButOnlyAcceptanceChangesTheColour)
{
    // Attached before opening, since the opened signal is already expected when open() returns.
    QSignalSpy changed(picker, &CColorPicker::pickerChanged);
    QSignalSpy opened(picker, &CColorPicker::pickerOpened);
    CColorPickerPopup* popup = open(kBlack);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(picker->IsPopupOpen());
    mouseTo(popup, 16);
    mouseTo(popup, 17);
    // A second move within the same cell sends no signal, so the count below is 2, not 3.
    mouseTo(popup, 17);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<COLORREF>(), kRed);
    EXPECT_EQ(picker->GetColor(), kBlack);
    key(popup, Qt::Key_Return);
    // Accepting a new colour reports one more change.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(picker->GetColor(), CColorPicker::MakeColor(255, 173, 91));
}

TEST_F(CColorPickerTest, AutomaticIsDrawnInTheButtonFace)
{
    picker->SetColor(CColorPicker::CLR_DEFAULT);
    const QImage image = picker->grab().toImage();
    // The point 8 pixels in at mid height lies on the swatch; the second half confirms this, as
    // the same point turns red.
    const QColor swatch = image.pixelColor(8, image.height() / 2);
    EXPECT_EQ(swatch, picker->palette().color(QPalette::Button));
    picker->SetColor(kRed);
    EXPECT_EQ(picker->grab().toImage().pixelColor(8, image.height() / 2), QColor(Qt::red));
}

TEST_F(CColorPickerTest, NearTheBottomOfTheScreenThePopupOpensAbove)
{
    const QRect screen = picker->screen()->availableGeometry();
    // Leaves the window hanging over the right and bottom edges. With a free area of 1920 by 1080
    // at the origin and a height of 120, its top left corner goes to (1859, 969), so little room
    // is left below the picker.
    window.move(screen.right() - 60, screen.bottom() - window.height() + 10);
    QTest::qWait(0);
    CColorPickerPopup* popup = open(kBlack);
    EXPECT_LE(popup->geometry().bottom(), picker->mapToGlobal(QPoint(0, 0)).y());
    EXPECT_LE(popup->geometry().right(), screen.right());
    key(popup, Qt::Key_Escape);
}

TEST_F(CColorPickerTest, FixedHeightAndDataExchange)
{
    EXPECT_EQ(picker->height(), picker->maximumHeight());
    COLORREF value = kRed;
    // With false the value goes into the picker; with true the picker's colour comes back into the
    // value.
    DDX_ColorPicker(false, picker, value);
    EXPECT_EQ(picker->GetColor(), kRed);
    picker->SetColor(kOffTable);
    DDX_ColorPicker(true, picker, value);
    EXPECT_EQ(value, kOffTable);
    EXPECT_EQ(picker->GetAutomaticText(), QStringLiteral("Automatic"));
    EXPECT_EQ(picker->GetCustomText(), QStringLiteral("Customize...")); // was misspelt "Custmize..."
}
