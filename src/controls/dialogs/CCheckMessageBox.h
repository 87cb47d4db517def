#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The desktop's standard message box with a check box under the message,
// whose state the caller reads after the box has closed.
//
// The check-box texts belong to the object: what one question sets never
// shows up in a later, unrelated box. GUI thread only.
class CCheckMessageBox
{
public:
    explicit CCheckMessageBox(QWidget* owner);

    static QString DefaultOkText() { return QStringLiteral("Do not show again"); }
    static QString DefaultOtherText() { return QStringLiteral("Do not ask again"); }

    // The text for a box with an OK button alone, and for every other box.
    void SetCheckBoxTexts(const QString& okBoxText, const QString& otherBoxText);
    void SetCheck(bool checked) { m_checked = checked; }

    // Shows the box modally, centred on the owner; returns the button
    // pressed (NoButton when the box could not be shown).
    QMessageBox::StandardButton Show(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                     const QString& caption);
    bool IsChecked() const { return m_checked; }

    // The text the check box gets for a set of buttons.
    QString CheckBoxTextFor(QMessageBox::StandardButtons buttons) const;

private:
    QWidget* m_owner = nullptr;
    bool m_checked = false;
    QString m_okBoxText = DefaultOkText();
    QString m_otherBoxText = DefaultOtherText();
};
