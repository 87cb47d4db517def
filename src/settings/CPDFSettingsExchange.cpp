/*
 * Moves values between variables and controls, one call per field, with m_save choosing the
 * direction: when set, the control is read into the variable, otherwise the variable is shown in
 * the control. These calls do nothing while Active() is false. Length and Integer also check the
 * typed text; on bad input they call Fail and leave their variable as it was, while variables
 * saved by earlier calls keep their new values.
 */
#include "settings/CPDFSettingsExchange.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CProfileStore.h"
#include "settings/CLocaleNumbers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

void CPDFSettingsExchange::Radio(const QList<QAbstractButton*>& group, int& value)
{
    if (!Active())
        return;
    if (!m_save) {
        for (int i = 0; i < group.size(); ++i)
            group.at(i)->setChecked(i == value);
        return;
    }
    // Stays -1 when no button is checked; with the second of three checked it becomes 1.
    value = -1;
    for (int i = 0; i < group.size(); ++i) {
        if (group.at(i)->isChecked())
            value = i;
    }
}

void CPDFSettingsExchange::Check(QCheckBox* box, int& value)
{
    if (!Active())
        return;
    // Any nonzero value loads as checked and is saved back as 1.
    if (m_save)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void CPDFSettingsExchange::ComboIndex(QComboBox* combo, int& value)
{
    if (!Active())
        return;
    // A value outside the list, such as 5 with three items, loads as no selection and is saved as
    // -1 unless an item is picked.
    if (m_save)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void CPDFSettingsExchange::Text(QLineEdit* edit, QString& value)
{
    if (!Active())
        return;
    if (m_save)
        value = edit->text();
    else
        edit->setText(value);
}

void CPDFSettingsExchange::Length(QLineEdit* edit, float& value, double minimum, double maximum)
{
    if (!Active())
        return;
    if (!m_save) {
        // Format keeps six significant digits, so saving an untouched 1234.567 stores 1234.57.
        edit->setText(CLocaleNumbers::Format(value));
        return;
    }
    double number = 0;
    if (!CLocaleNumbers::Parse(edit->text(), number))
        return Fail(edit, QStringLiteral("Please enter a number."));
    // Both limits are themselves allowed, and the check is made on the double, before it is
    // narrowed to float.
    if (number < minimum || number > maximum)
        return Fail(edit, NumberRangePrompt(minimum, maximum));
    value = float(number);
}

void CPDFSettingsExchange::Integer(QLineEdit* edit, int& value, int minimum, int maximum)
{
    if (!Active())
        return;
    if (!m_save) {
        edit->setText(QString::number(value));
        return;
    }
    int number = 0;
    if (!CLocaleNumbers::ParseInteger(edit->text(), number))
        return Fail(edit, QStringLiteral("Please enter an integer."));
    if (number < minimum || number > maximum)
        return Fail(edit, IntegerRangePrompt(minimum, maximum));
    value = number;
}

QString CPDFSettingsExchange::NumberRangePrompt(double minimum, double maximum)
{
    return QStringLiteral("Please enter a number between %1 and %2.")
        .arg(CLocaleNumbers::Format(minimum), CLocaleNumbers::Format(maximum));
}

QString CPDFSettingsExchange::IntegerRangePrompt(int minimum, int maximum)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum);
}

void CPDFSettingsExchange::Fail(QLineEdit* edit, const QString& prompt)
{
    m_failed = true;
    MessageRequest request;
    request.text = prompt;
    request.caption = CProfileStore::ApplicationName();
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(edit->window(), request);
    // Leaves the user in the refused field with its text selected, so typing replaces it.
    edit->setFocus();
    edit->selectAll();
}
