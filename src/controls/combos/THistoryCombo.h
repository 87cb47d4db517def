#pragma once

#include "controls/combos/CComboHistory.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CEventLoopWait.h"

#include <QChildEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>

#include <optional>

// The operations of a history combo on top of a combo-box class `Base`
// (QComboBox or CComboBoxWithToolTip); see CComboHistory for what they do.
// The combo starts as an editable drop-down; its entries stand in history
// order (the sorting flag is kept for callers that ask for it).
template <class Base>
class THistoryCombo : public Base
{
public:
    THistoryCombo(bool sortingAllowed, Qt::CaseSensitivity caseSensitivity, QWidget* parent)
        : Base(parent)
        , m_history(new CComboHistory(this, caseSensitivity))
        , m_sortingAllowed(sortingAllowed)
    {
        this->setEditable(true);
        m_history->AttachEdit(this->lineEdit());
    }

    int AddString(const QString& text) { return m_history->AddString(text); }
    void AddWindowText(bool onlyWhenNotEmpty) { m_history->AddWindowText(onlyWhenNotEmpty); }
    QString LoadHistory(const QString& section, const QString& prefix, bool restoreCurrent = true,
                        const QString& currentItemName = QString())
    {
        return m_history->LoadHistory(section, prefix, restoreCurrent, currentItemName);
    }
    void SaveHistory(bool addCurrentText) { m_history->SaveHistory(addCurrentText); }
    QString FillFromList(const QStringList& texts, bool selectFirst)
    {
        return m_history->FillFromList(texts, selectFirst);
    }
    void FillFromText(const QString& text, const QString& currentText,
                      const QString& separators = QStringLiteral("\r\n"))
    {
        m_history->FillFromText(text, currentText, separators);
    }
    QString JoinItems(QString& out, bool addCurrentText, const QString& separators = QStringLiteral("\r\n"))
    {
        return m_history->JoinItems(out, addCurrentText, separators);
    }
    void EraseHistory(bool deleteFromProfile) { m_history->EraseHistory(deleteFromProfile); }
    void SetItemLimit(int count) { m_history->SetItemLimit(count); }
    int GetItemLimit() const { return m_history->GetItemLimit(); }
    void Serialize(QDataStream& stream, bool storing) { m_history->Serialize(stream, storing); }

    // Saves only the entries KeepOnSave accepts (those that name an
    // existing file or folder, unless a subclass says otherwise). The
    // entries are looked at all at once through the door, the window's
    // thread serving its events meanwhile.
    void SaveHistoryOfExistingPaths(int unused = 0)
    {
        Q_UNUSED(unused);
        QStringList entries;
        for (int n = 0; n < this->count(); ++n)
            entries << this->itemText(n);
        const std::optional<QList<CBoundedPathQuery::Kind>> kinds = CEventLoopWait::KindsOf(entries);
        QHash<QString, CBoundedPathQuery::Kind> found;
        for (qsizetype n = 0; kinds && n < kinds->size(); ++n)
            found.insert(entries.at(n), kinds->at(n));
        // A wait cut short learnt nothing of the entries: they are kept.
        const CBoundedPathQuery::Kind unlooked =
            kinds ? CBoundedPathQuery::Kind::Missing : CBoundedPathQuery::Kind::NoAnswer;
        m_history->SaveHistoryOfExistingPaths(
            [this, &found, unlooked](const QString& entry) { return KeepOnSave(entry, found.value(entry, unlooked)); });
    }
    // Whether an entry a look found to be `kind` names a file or folder
    // that is there. A path whose volume does not answer counts as there:
    // it is kept, and going there shows it as not answering.
    static bool PathExists(CBoundedPathQuery::Kind kind) { return kind != CBoundedPathQuery::Kind::Missing; }
    virtual bool KeepOnSave(const QString& entry, CBoundedPathQuery::Kind kind) const
    {
        return !entry.isEmpty() && PathExists(kind);
    }

    bool IsSortingAllowed() const { return m_sortingAllowed; }
    Qt::CaseSensitivity GetCaseSensitivity() const { return m_history->GetCaseSensitivity(); }
    void SetCaseSensitivity(Qt::CaseSensitivity caseSensitivity) { m_history->SetCaseSensitivity(caseSensitivity); }
    CComboHistory& History() { return *m_history; }

    // Replaces the edit field (the address bar puts its own there).
    void SetEditCtrl(QLineEdit* edit)
    {
        this->setLineEdit(edit);
        m_history->AttachEdit(edit);
    }

protected:
    void childEvent(QChildEvent* event) override
    {
        Base::childEvent(event);
        // An edit field made later (setEditable) is hooked once it is in place.
        if (event->type() == QEvent::ChildPolished && event->child() == this->lineEdit())
            m_history->AttachEdit(this->lineEdit());
    }

    CComboHistory* m_history; // a child of the combo
    bool m_sortingAllowed;
};
