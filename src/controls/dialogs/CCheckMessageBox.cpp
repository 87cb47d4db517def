/*
 * Shows a message box with a check box and remembers its state in m_checked, so the next Show on
 * the same object starts with the last choice.
 */
#include "controls/dialogs/CCheckMessageBox.h"

#include "controls/dialogs/CPromptRunner.h"
#include <QCheckBox>
#include <QWidget>

CCheckMessageBox::CCheckMessageBox(QWidget* owner)
    : m_owner(owner)
{
}

void CCheckMessageBox::SetCheckBoxTexts(const QString& okBoxText, const QString& otherBoxText)
{
    m_okBoxText = okBoxText;
    m_otherBoxText = otherBoxText;
}

QString CCheckMessageBox::CheckBoxTextFor(QMessageBox::StandardButtons buttons) const
{
    // Only Ok as the sole button takes the first text; Ok together with Cancel takes the other.
    return buttons == QMessageBox::Ok ? m_okBoxText : m_otherBoxText;
}

QMessageBox::StandardButton CCheckMessageBox::Show(const QString& text, QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons, const QString& caption)
{
    QMessageBox box(icon, caption, text, buttons, m_owner);
    auto* check = new QCheckBox(CheckBoxTextFor(buttons), &box);
    check->setChecked(m_checked);
    box.setCheckBox(check);
    const int result = CPromptRunner::Exec(box);
    // Read while the box still exists, since it owns the check box, and stored whichever button
    // was pressed.
    m_checked = check->isChecked();
    return static_cast<QMessageBox::StandardButton>(result);
}
