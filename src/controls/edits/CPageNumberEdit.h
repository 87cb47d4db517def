#pragma once

#include <QLineEdit>

// A one-line field for page lists such as "1, 3, 6-20, 8-2, -18, 6-".
//
// Typing passes only digits, the comma, the hyphen, the blank and
// backspace; every other typed character is dropped without a sound,
// including the control characters of the clipboard shortcuts. Ctrl+A
// selects the whole list, whatever the window's own Ctrl+A does; cursor
// keys, Delete, Return, Escape and Tab keep their usual meaning. Text set
// by code, pasted from the context menu or dropped is not filtered: the
// owner validates the page list whichever way it arrived.
class CPageNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPageNumberEdit(QWidget* parent = nullptr);
    ~CPageNumberEdit() override;

    // Whether a typed character is passed on to the field.
    static bool IsPageListCharacter(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
