#pragma once

#include <QList>
#include <QString>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// Moves a page's working values into its controls, or back with checks.
// Taking values back stops at the first field that fails: the user is
// told with the usual prompt ("Please enter a number between 0 and
// 5080."), the field gets the focus with its text selected, and Failed()
// is true; the page then stays current.
class CPDFSettingsExchange
{
public:
    explicit CPDFSettingsExchange(bool saveAndValidate)
        : m_save(saveAndValidate)
    {
    }

    bool Saving() const { return m_save; }
    bool Failed() const { return m_failed; }

    // The index of the checked button of a group, -1 for none.
    void Radio(const QList<QAbstractButton*>& group, int& value);
    void Check(QCheckBox* box, int& value);
    void ComboIndex(QComboBox* combo, int& value);
    void Text(QLineEdit* edit, QString& value);
    // Numbers in the user's locale, refused outside [minimum, maximum].
    void Length(QLineEdit* edit, float& value, double minimum, double maximum);
    void Integer(QLineEdit* edit, int& value, int minimum, int maximum);

    // The prompts, as the user reads them.
    static QString NumberRangePrompt(double minimum, double maximum);
    static QString IntegerRangePrompt(int minimum, int maximum);

private:
    bool Active() const { return !m_failed; }
    void Fail(QLineEdit* edit, const QString& prompt);

    bool m_save;
    bool m_failed = false;
};
