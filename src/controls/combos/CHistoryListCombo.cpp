/*
 * Keeps a list of recent texts in m_entries, apart from the combo's own items, which follow it
 * only when RefillCombo runs. The section has to be set before ReadList or WriteList can reach the
 * profile. WriteList replaces the stored values with m_entries, so ReadList has to come before the
 * first save if stored entries are to survive.
 */
#include "controls/combos/CHistoryListCombo.h"

#include "controls/combos/CComboHistory.h"
#include "platform/CProfileStore.h"

CHistoryListCombo::CHistoryListCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(NoInsert);
}

CHistoryListCombo::~CHistoryListCombo()
{
    if (m_saveOnDestroy)
        WriteList();
}

void CHistoryListCombo::SetSection(const QString& section)
{
    m_section = section;
}

bool CHistoryListCombo::SetValueFormat(const QString& format)
{
    if (!format.contains(QLatin1String("%d")))
        return false;
    m_format = format;
    return true;
}

int CHistoryListCombo::SetMaxEntries(int count)
{
    if (count <= 0)
        return -1;
    const int previous = std::exchange(m_maximum, count);
    if (m_entries.size() > m_maximum)
        m_entries.resize(m_maximum);
    return previous;
}

QString CHistoryListCombo::valueName(int number) const
{
    QString name = m_format;
    return name.replace(QLatin1String("%d"), QString::number(number));
}

void CHistoryListCombo::AddText(const QString& text)
{
    if (text.isEmpty())
        return;
    m_entries.removeAll(text);
    m_entries.prepend(text);
    if (m_entries.size() > m_maximum)
        m_entries.resize(m_maximum);
    if (m_refillAfterAdd)
        RefillCombo();
    if (m_saveAfterAdd)
        WriteList();
}

void CHistoryListCombo::ReadList()
{
    m_entries.clear();
    if (m_section.isEmpty())
        return;
    for (int n = 1; n <= m_maximum; ++n) {
        const QString entry = CProfileStore::Current().GetProfileString(m_section, valueName(n));
        // An unusable value is skipped and does not end the loop: if number 2 of 3 is empty,
        // number 3 becomes the second entry.
        if (!entry.isEmpty() && entry.size() <= CComboHistory::kMaxEntryLength)
            m_entries.append(entry);
    }
}

void CHistoryListCombo::WriteList() const
{
    if (m_section.isEmpty())
        return;
    CProfileStore& profile = CProfileStore::Current();
    // Numbers without an entry are removed up to the maximum: 3 entries with a maximum of 10 clear
    // 4 to 10.
    for (int n = 1; n <= m_maximum; ++n) {
        if (n <= m_entries.size())
            profile.WriteProfileString(m_section, valueName(n), m_entries.at(n - 1));
        else
            profile.RemoveEntry(m_section, valueName(n));
    }
}

void CHistoryListCombo::EmptyList()
{
    m_entries.clear();
    clear();
}

void CHistoryListCombo::RefillCombo()
{
    // Saved first because clearing and refilling change the edit field.
    const QString text = currentText();
    clear();
    addItems(m_entries);
    setCurrentIndex(-1);
    setEditText(text);
}
