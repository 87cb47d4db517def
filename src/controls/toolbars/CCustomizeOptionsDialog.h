#pragma once

#include "controls/toolbars/CToolBarEx.h"

#include <QWidget>

class QComboBox;

// The row of the customise dialog that chooses the text and icon options
// of the bar. A choice applies to the bar at once.
class CCustomizeOptionsDialog : public QWidget
{
    Q_OBJECT

public:
    CCustomizeOptionsDialog(CToolBarEx* bar, QWidget* parent = nullptr);

    QComboBox* TextOptionsCombo() const { return m_textCombo; }
    QComboBox* IconOptionsCombo() const { return m_iconCombo; }
    // Selects the bar's current options in the two lists.
    void SelectCurrentOptions();

private:
    CToolBarEx* m_bar;
    QComboBox* m_textCombo;
    QComboBox* m_iconCombo;
};
