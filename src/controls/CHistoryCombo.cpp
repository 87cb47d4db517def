/*
 * Cuts a combo's history down to entries that exist on disk or equal the Computer caption, one
 * string shared by the whole program.
 */
#include "CHistoryCombo.h"

#include <QFileInfo>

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

void CHistoryCombo::SaveHistoryOfExistingPaths(int)
{
    m_history->SaveHistoryOfExistingPaths(
        [this](const QString& entry) { return PathExists(entry) || IsMyComputerPath(entry); });
}

bool CHistoryCombo::PathExists(const QString& path) const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The match is exact and case-sensitive, so an entry stored under an earlier caption stops
// counting once SetMyComputerCaption changes it.
bool CHistoryCombo::IsMyComputerPath(const QString& text) const
{
    return text == myComputerCaption();
}

void CHistoryCombo::SetMyComputerCaption(const QString& caption)
{
    myComputerCaption() = caption;
}

QString CHistoryCombo::GetMyComputerCaption()
{
    return myComputerCaption();
}
