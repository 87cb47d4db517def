#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QDataStream;
class QLineEdit;

// The history behind the history combos: the texts the user entered most
// recently, newest first, kept in the profile, and completion of typed text
// from them. Works on a combo box it does not own (its parent).
//
// Profile values (all strings) in the loaded section: prefix + n for the
// entry at index n (n from 0, consecutive), and the current text under the
// current-item name, else the prefix itself, else "Last".
//
// Entries compare exactly or without regard to case, as set: combos that
// hold paths compare case included, since two paths differing in case are
// two files here.
//
// What a profile holds is read only as far as the combo can show it: at
// most the maximum of entries, and none longer than the combo's field
// takes or kMaxEntryLength (the longest path a folder can have); such an
// entry is removed from the profile when the history is loaded.
class CComboHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMaximum = 20;
    static constexpr int kMaxEntryLength = 4096;

    CComboHistory(QComboBox* combo, Qt::CaseSensitivity caseSensitivity);
    ~CComboHistory() override;

    // Puts a text (trimmed of blanks) at index 0, drops an older equal
    // entry and entries beyond the maximum, and selects it; returns 0, or
    // -1 for a text that is empty after trimming.
    int AddString(const QString& text);
    void AddWindowText(bool onlyWhenNotEmpty);

    // Fills the list from the profile and restores the current text; an
    // empty section or prefix changes nothing and gives an empty text.
    // Returns the last value read.
    QString LoadHistory(const QString& section, const QString& prefix, bool restoreCurrent,
                        const QString& currentItemName = QString());
    // Writes the entries (at most the maximum + 1) and the current text;
    // nothing before a history was loaded.
    void SaveHistory(bool addCurrentText);
    // Writes only the entries `keep` accepts, renumbered from 0; the first
    // kept entry becomes the current text.
    void SaveHistoryOfExistingPaths(const std::function<bool(const QString&)>& keep);

    QString FillFromList(const QStringList& texts, bool selectFirst);
    void FillFromText(const QString& text, const QString& currentText,
                      const QString& separators = QStringLiteral("\r\n"));
    // Joins the entries (after adding the edit text, if asked) with the
    // separator; returns the edit text as it was before.
    QString JoinItems(QString& out, bool addCurrentText, const QString& separators = QStringLiteral("\r\n"));
    // Empties the list and, if asked, deletes the loaded values from the profile.
    void EraseHistory(bool deleteFromProfile);
    void SetItemLimit(int count);
    int GetItemLimit() const { return m_maximum; }

    // Archive form: 16-bit count, the entries, then the current text.
    void Serialize(QDataStream& stream, bool storing);

    Qt::CaseSensitivity GetCaseSensitivity() const { return m_case; }
    void SetCaseSensitivity(Qt::CaseSensitivity caseSensitivity) { m_case = caseSensitivity; }
    bool IsAutoCompleteAllowed() const { return m_autoComplete; }
    void SetAutoCompleteAllowed(bool allowed) { m_autoComplete = allowed; }
    const QString& GetSection() const { return m_section; }
    const QString& GetPrefix() const { return m_prefix; }

    // Hooks a (new) edit field of the combo for completion.
    void AttachEdit(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    int findExact(const QString& text, int after = -1) const;
    QString currentValueName() const;
    bool fitsTheField(const QString& text) const;
    void restoreCurrentText(const QString& text);
    void deleteValuesFrom(int first);
    // Writes the entries `keep` accepts as the numbered values, in order,
    // removes the numbered values after them and returns what it wrote.
    QStringList writeValues(const std::function<bool(const QString&)>& keep);

    QComboBox* m_combo;
    Qt::CaseSensitivity m_case;
    QString m_section;
    QString m_prefix;
    QString m_currentItemName;
    bool m_restoreCurrent = true;
    bool m_autoComplete = true;
    bool m_armed = true;
    int m_maximum = kDefaultMaximum;
};
