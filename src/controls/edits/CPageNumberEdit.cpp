#include "controls/edits/CPageNumberEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Keys that reach an edit field as characters only through its dialog
// (or not at all); they keep their default meaning.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

// Shortcuts that a classic edit field receives as control characters.
bool isControlCharacterShortcut(QKeyEvent* event)
{
    const QKeySequence::StandardKey keys[] = {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut,
                                              QKeySequence::Undo, QKeySequence::Redo};
    for (QKeySequence::StandardKey key : keys) {
        if (event->matches(key))
            return true;
    }
    return false;
}

bool allPageListCharacters(const QString& text)
{
    for (QChar c : text) {
        if (!CPageNumberEdit::IsPageListCharacter(c))
            return false;
    }
    return true;
}

} // namespace

CPageNumberEdit::CPageNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

CPageNumberEdit::~CPageNumberEdit() = default;

bool CPageNumberEdit::IsPageListCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u',' || u == u'-' || u == u' ' || u == 0x08;
}

void CPageNumberEdit::keyPressEvent(QKeyEvent* event)
{
    // Select all comes as a control character too, but is kept: without
    // it, a new list typed after Ctrl+A was added to the old one.
    if (isNavigationKey(event->key()) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (isControlCharacterShortcut(event) || !allPageListCharacters(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPageNumberEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed with an input method arrives as typed characters.
    if (!allPageListCharacters(event->commitString())) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
