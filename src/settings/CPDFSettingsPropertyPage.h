#pragma once

#include "platform/MessageRequest.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CPDFSettingsTable.h"
#include "settings/CSettingsPathLooks.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CPDFSettingsExchange;
class IPasswordProtector;
class QLineEdit;
class QWidget;

// The pattern every settings page follows. A page lives as long as the
// sheet and keeps two copies of its values: the committed one, which
// saving and jobs read (Committed, StoreCommitted), and the working one,
// bound to its controls while the sheet shows them. Its window is made the
// first time the page is shown in a run of the sheet and goes when the
// sheet closes.
//
// A page is its controls (BuildControls), their binding (DoDataExchange),
// its rules (OnInitDialog and handlers) and its checks (CheckValues);
// TPDFSettingsPropertyPage adds the copies. A check that needs to know of
// a user's path names it first (PathsToLookAt), and reads what a worker
// found (PathFacts): the window's thread never looks at a disk.
class CPDFSettingsPropertyPage
{
public:
    CPDFSettingsPropertyPage(PDFSettingsPage id, const QString& caption);
    virtual ~CPDFSettingsPropertyPage();

    CPDFSettingsPropertyPage(const CPDFSettingsPropertyPage&) = delete;
    CPDFSettingsPropertyPage& operator=(const CPDFSettingsPropertyPage&) = delete;

    PDFSettingsPage Id() const { return m_id; }
    QString Caption() const { return m_caption; }

    // Reads every value (a missing one gets its default) into both copies
    // and keeps the section and prefix; nothing when either is empty.
    void LoadFromProfile(const QString& section, const QString& prefix);
    // Writes the committed values; nothing when the page was never loaded.
    void SaveToProfile();
    void SetPasswordProtector(IPasswordProtector* protector) { m_protector = protector; }

    // The committed values into their place in `values`.
    virtual void StoreCommitted(PDFSettingsSnapshot& values) const = 0;

    // Run by the sheet.
    QWidget* CreatePageWindow(CPDFSettingsSheetDialog* sheet);
    QWidget* GetPageWindow() const { return m_window; }
    // When the sheet closes; the values live on.
    void DestroyPageWindow();
    bool HasPageWindow() const { return m_window != nullptr; }
    // Controls to working values (true) or back; false when a field fails.
    bool UpdateData(bool saveAndValidate);
    // The paths this page's checks will ask about, its fields read into
    // the working values first. After UpdateData(true).
    virtual QStringList PathsToLookAt() { return {}; }
    // Checks the working values, with what the looks at the paths found,
    // and commits them; false leaves the sheet open with this page's
    // message.
    bool OnApply(const CSettingsPathLooks::Found& found);
    // The committed values back into the working copy.
    void OnCancel();
    // Each time the sheet makes the page current, after its window exists.
    virtual void OnSetActive() { }

protected:
    virtual void BuildControls(QWidget* window) = 0;
    virtual void DoDataExchange(CPDFSettingsExchange& exchange) = 0;
    // After the controls took the working values.
    virtual void OnInitDialog() { }
    // The page's checks on the working values, in their order.
    virtual bool CheckValues() { return true; }
    virtual void CommitWorking() = 0;
    virtual void RevertWorking() = 0;
    virtual void LoadValues(const PDFSettingsSnapshot& values) = 0;

    // A failed check: makes this page current, shows the message and,
    // when given, selects the field's text. Returns false.
    bool Fail(const QString& text, const QString& caption, MessageIcon icon, QLineEdit* field = nullptr);
    // An arrow beside a number field: the controls into the working values
    // (a refused field is said and the step still taken), `value` one up,
    // or one down but not below `minimum`, and back into the controls.
    void SpinStep(int& value, int step, int minimum);
    CPDFSettingsSheetDialog* Sheet() const { return m_sheet; }
    IPasswordProtector* PasswordProtector() const { return m_protector; }
    // During OnApply: what was found of the paths named by PathsToLookAt.
    CSettingsPathLooks::Facts PathFacts(const QString& path) const;
    // Where LoadFromProfile read the page; empty before.
    const QString& ProfileSection() const { return m_section; }
    const QString& ProfilePrefix() const { return m_prefix; }

private:
    PDFSettingsPage m_id;
    QString m_caption;
    QString m_section;
    QString m_prefix;
    IPasswordProtector* m_protector = nullptr;
    QPointer<QWidget> m_window;
    QPointer<CPDFSettingsSheetDialog> m_sheet;
    const CSettingsPathLooks::Found* m_found = nullptr; // during OnApply
};

// The copies of one page's values: `Member` names its struct in the
// settings snapshot.
template <class Values, Values PDFSettingsSnapshot::*Member>
class TPDFSettingsPropertyPage : public CPDFSettingsPropertyPage
{
public:
    using CPDFSettingsPropertyPage::CPDFSettingsPropertyPage;

    const Values& Committed() const { return m_committed; }
    const Values& Working() const { return m_working; }
    void StoreCommitted(PDFSettingsSnapshot& values) const override { values.*Member = m_committed; }

protected:
    void CommitWorking() override { m_committed = m_working; }
    void RevertWorking() override { m_working = m_committed; }
    void LoadValues(const PDFSettingsSnapshot& values) override { m_committed = m_working = values.*Member; }

    Values m_committed = PDFSettingsSnapshot().*Member;
    Values m_working = m_committed;
};
