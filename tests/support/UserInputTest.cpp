// The input helpers must deliver where a user's input goes, or every
// journey built on them proves nothing.
#include "UserInput.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct TwoFields {
    // Declared before the fields because their initialisers take its address; as their parent it
    // also deletes them.
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    TwoFields()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.setGeometry(100, 100, 300, 120);
    }
};

// Drops of text, counted; starts a drag of its own text when pressed.
class DropField : public QLineEdit
{
public:
    explicit DropField(QWidget* parent)
        : QLineEdit(parent)
    {
        setAcceptDrops(true);
    }
    QString dropped;

protected:
    // A target that refuses the enter event gets no drop, so enter and move accept whatever is
    // offered.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // The text is only recorded, not inserted, so `dropped` stays empty until a drop arrives.
        dropped = event->mimeData()->text();
        event->acceptProposedAction();
    }
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(text());
        drag->setMimeData(data);
        // Blocks in the drag's own event loop until the drop or a cancel; the QDrag owns the mime
        // data.
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

TEST(UserInput, ClickMovesTheFocusAndKeysFollowIt)
{
    TwoFields fields;
    ASSERT_TRUE(UserInput::activate(&fields.window));
    // Focus starts on the other field, so the check after the click can only pass if the click
    // moved it.
    fields.first->setFocus();
    UserInput::click(fields.second);
    EXPECT_EQ(UserInput::focusWidget(), fields.second);
    // The space takes typeText's Key_Space branch, the other characters its printable ASCII
    // branch; "é" (U+00E9) below is past 0x7f and is sent as a key event that carries the text.
    UserInput::typeText(QStringLiteral("/tmp/a b"));
    EXPECT_EQ(fields.second->text(), QStringLiteral("/tmp/a b"));
    EXPECT_TRUE(fields.first->text().isEmpty());
    UserInput::pressKey(Qt::Key_Backtab);
    EXPECT_EQ(UserInput::focusWidget(), fields.first);
    UserInput::typeText(QStringLiteral("é"));
    EXPECT_EQ(fields.first->text(), QStringLiteral("é"));
}

TEST(UserInput, KeysGoThroughTheShortcutsOfTheWindow)
{
    TwoFields fields;
    int fired = 0;
    // A QShortcut's default context is its parent's window, so it fires although the keyboard
    // focus is in a child field.
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &fields.window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    ASSERT_TRUE(UserInput::activate(&fields.window));
    UserInput::click(fields.first);
    UserInput::pressKey(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

TEST(UserInput, RealDragCarriesItsDataToTheTarget)
{
    const QString unavailable = UserInput::realDragUnavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    QWidget window;
    auto* source = new DropField(&window);
    auto* target = new DropField(&window);
    source->setText(QStringLiteral("carried"));
    source->setGeometry(10, 10, 200, 30);
    target->setGeometry(10, 150, 200, 30);
    window.setGeometry(100, 100, 300, 220);
    ASSERT_TRUE(UserInput::activate(&window));
    // `{}` is QPoint(0, 0), not the (-1, -1) that stands for the centre: the press lands on the
    // source's top left corner, (10, 10) in the window, and the drop on the target's centre, (109,
    // 164).
    ASSERT_TRUE(UserInput::dragForReal(source, {}, target));
    // The pointer tool may end before the drop event has been handled, so the text is waited for.
    EXPECT_TRUE(UserInput::waitFor([&] { return !target->dropped.isEmpty(); }));
    EXPECT_EQ(target->dropped, QStringLiteral("carried"));
}

TEST(UserInput, ModalScriptAnswersTheDialogOpenedInsideTheCall)
{
    QWidget window;
    ASSERT_TRUE(UserInput::activate(&window));
    // Must exist before question(), which blocks: the script's timer fires inside the box's own
    // event loop.
    UserInput::ModalScript script([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Returning false keeps the script polling, so a box that is not active yet is tried again
        // 20 ms later.
        if (!box || !UserInput::activate(box))
            return false;
        UserInput::pressKey(Qt::Key_Escape);
        return true;
    });
    const int answer = QMessageBox::question(&window, QStringLiteral("Journey"), QStringLiteral("Go on?"),
                                             QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(script.done());
    // Escape picks No because it is the box's only button with a rejecting role.
    EXPECT_EQ(answer, QMessageBox::No);
}
