#pragma once

#include <QComboBox>
#include <QStringList>

// A combo box whose entries live in a recent-files list: newest first, at
// most a maximum (10), each text once, kept in a profile section under
// value names made from a format holding "%d" (numbered from 1, as
// "File%d" gives "File1", "File2", ...). Offered for windows that want
// such a list; the program's own history combos are CHistoryCombo. An
// entry longer than CComboHistory::kMaxEntryLength is not read.
class CHistoryListCombo : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaximum = 10;

    explicit CHistoryListCombo(QWidget* parent = nullptr);
    // Saves the list when save-on-destroy is set.
    ~CHistoryListCombo() override;

    void SetSection(const QString& section);
    const QString& GetSection() const { return m_section; }
    // False (and nothing changes) for a format without "%d".
    bool SetValueFormat(const QString& format);
    const QString& GetValueFormat() const { return m_format; }
    // -1 for a count of 0 or less; else the previous maximum. Entries
    // beyond the new maximum are dropped.
    int SetMaxEntries(int count);
    int GetMaxEntries() const { return m_maximum; }
    void SetSaveOnDestroy(bool save) { m_saveOnDestroy = save; }
    void SetSaveAfterAdd(bool save) { m_saveAfterAdd = save; }
    void SetRefillAfterAdd(bool refill) { m_refillAfterAdd = refill; }

    // Puts a text at the front (an equal older entry goes), then refills
    // and saves as set.
    void AddText(const QString& text);
    const QStringList& GetEntries() const { return m_entries; }
    void ReadList();
    void WriteList() const;
    void EmptyList();
    // Puts the entries into the combo, keeping the edit text.
    void RefillCombo();

private:
    QString valueName(int number) const;

    QStringList m_entries;
    QString m_section;
    QString m_format = QStringLiteral("File%d");
    int m_maximum = kDefaultMaximum;
    bool m_saveOnDestroy = true;
    bool m_saveAfterAdd = false;
    bool m_refillAfterAdd = false;
};
