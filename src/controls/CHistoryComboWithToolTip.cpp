/*
 * Cuts the combo's history down to entries that exist on disk at that moment, whatever the int
 * argument.
 */
#include "CHistoryComboWithToolTip.h"

#include <QFileInfo>

CHistoryComboWithToolTip::CHistoryComboWithToolTip(bool sortingAllowed, QWidget* parent)
    : THistoryCombo<CComboBoxWithToolTip>(sortingAllowed, Qt::CaseInsensitive, parent)
{
}

CHistoryComboWithToolTip::~CHistoryComboWithToolTip() = default;

void CHistoryComboWithToolTip::SaveHistoryOfExistingPaths(int)
{
    m_history->SaveHistoryOfExistingPaths([this](const QString& entry) { return PathExists(entry); });
}

bool CHistoryComboWithToolTip::PathExists(const QString& path) const
{
    // Qt resolves a relative entry against the current directory.
    return !path.isEmpty() && QFileInfo::exists(path);
}
