#pragma once

#include "controls/combos/CComboBoxWithToolTip.h"
#include "controls/combos/THistoryCombo.h"

// A history combo (see CHistoryCombo) whose list and edit field show the
// full text of a cut-off entry as a tool tip. Its entries are texts and
// links of the page settings and compare without regard to case unless
// set otherwise. Without a loaded history it serves as a plain list with
// tool tips.
class CHistoryComboWithToolTip : public THistoryCombo<CComboBoxWithToolTip>
{
    Q_OBJECT
public:
    explicit CHistoryComboWithToolTip(bool sortingAllowed = false, QWidget* parent = nullptr);
    ~CHistoryComboWithToolTip() override;
};
