/*
 * Sets up the tool-tip combo to compare entries without regard to case; the base template does the
 * rest.
 */
#include "controls/combos/CHistoryComboWithToolTip.h"

CHistoryComboWithToolTip::CHistoryComboWithToolTip(bool sortingAllowed, QWidget* parent)
    : THistoryCombo<CComboBoxWithToolTip>(sortingAllowed, Qt::CaseInsensitive, parent)
{
}

CHistoryComboWithToolTip::~CHistoryComboWithToolTip() = default;
