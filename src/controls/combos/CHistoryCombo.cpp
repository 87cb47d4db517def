/*
 * Lets the history combo treat the computer's caption as a valid entry. The caption is one string
 * shared by all combos of this class.
 */
#include "controls/combos/CHistoryCombo.h"

namespace {

QString& myComputerCaption()
{
    static QString caption = QStringLiteral("Computer");
    return caption;
}

} // namespace

CHistoryCombo::CHistoryCombo(bool sortingAllowed, QWidget* parent)
    : THistoryCombo<QComboBox>(sortingAllowed, Qt::CaseSensitive, parent)
{
}

CHistoryCombo::~CHistoryCombo() = default;

bool CHistoryCombo::KeepOnSave(const QString& entry, CBoundedPathQuery::Kind kind) const
{
    // The caption need not name a file, so the base check alone could drop it as Missing.
    return THistoryCombo::KeepOnSave(entry, kind) || IsMyComputerPath(entry);
}

bool CHistoryCombo::IsMyComputerPath(const QString& text) const
{
    return text.compare(myComputerCaption(), Qt::CaseInsensitive) == 0;
}

void CHistoryCombo::SetMyComputerCaption(const QString& caption)
{
    myComputerCaption() = caption;
}

QString CHistoryCombo::GetMyComputerCaption()
{
    return myComputerCaption();
}
