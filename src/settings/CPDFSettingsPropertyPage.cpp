/*
 * Carries one settings page through loading, showing, checking and saving. Values read from the
 * profile fill both copies; UpdateData moves the working copy to and from the controls, and
 * OnApply commits it once CheckValues agrees. SaveToProfile writes what is committed, so edits
 * still in the controls stay out of the profile.
 */
#include "settings/CPDFSettingsPropertyPage.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CPDFSettingsProfile.h"
#include "settings/CPDFSettingsSheetDialog.h"

#include <QLineEdit>
#include <QWidget>

CPDFSettingsPropertyPage::CPDFSettingsPropertyPage(PDFSettingsPage id, const QString& caption)
    : m_id(id)
    , m_caption(caption)
{
}

CPDFSettingsPropertyPage::~CPDFSettingsPropertyPage() = default;

void CPDFSettingsPropertyPage::LoadFromProfile(const QString& section, const QString& prefix)
{
    // An early return keeps the previous section, which SaveToProfile takes as the sign that the
    // page was loaded.
    if (section.isEmpty() || prefix.isEmpty())
        return;
    m_section = section;
    m_prefix = prefix;
    PDFSettingsSnapshot values;
    CPDFSettingsProfile::Load(CProfileStore::Current(), m_id, section, prefix, m_protector, values);
    LoadValues(values);
}

void CPDFSettingsPropertyPage::SaveToProfile()
{
    if (m_section.isEmpty())
        return;
    PDFSettingsSnapshot values;
    StoreCommitted(values);
    CPDFSettingsProfile::Save(CProfileStore::Current(), m_id, m_section, m_prefix, m_protector, values);
}

QWidget* CPDFSettingsPropertyPage::CreatePageWindow(CPDFSettingsSheetDialog* sheet)
{
    if (m_window)
        return m_window;
    m_sheet = sheet;
    m_window = new QWidget;
    m_window->setObjectName(m_caption);
    BuildControls(m_window);
    // Needs m_window set and its controls built: without a window UpdateData does nothing and
    // still returns true.
    UpdateData(false);
    OnInitDialog();
    return m_window;
}

void CPDFSettingsPropertyPage::DestroyPageWindow()
{
    // The QPointer clears itself here, so HasPageWindow turns false and the next run builds a new
    // window.
    delete m_window.data();
}

bool CPDFSettingsPropertyPage::UpdateData(bool saveAndValidate)
{
    if (!m_window)
        return true;
    CPDFSettingsExchange exchange(saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool CPDFSettingsPropertyPage::OnApply(const CSettingsPathLooks::Found& found)
{
    m_found = &found;
    const bool checked = CheckValues();
    // The result belongs to the caller; outside the checks PathFacts answers with default facts.
    m_found = nullptr;
    if (!checked)
        return false;
    CommitWorking();
    return true;
}

CSettingsPathLooks::Facts CPDFSettingsPropertyPage::PathFacts(const QString& path) const
{
    return m_found ? m_found->Of(path) : CSettingsPathLooks::Facts();
}

void CPDFSettingsPropertyPage::OnCancel()
{
    RevertWorking();
}

void CPDFSettingsPropertyPage::SpinStep(int& value, int step, int minimum)
{
    UpdateData(true);
    // The sign of step alone counts: with minimum 1, a step of 5 turns 3 into 4, and -5 turns 1
    // into 1.
    if (step > 0)
        ++value;
    else if (value > minimum)
        --value;
    UpdateData(false);
}

bool CPDFSettingsPropertyPage::Fail(const QString& text, const QString& caption, MessageIcon icon, QLineEdit* field)
{
    // The page comes forward first, so that the field can take the focus after the message.
    if (m_sheet)
        m_sheet->SetActivePage(this);
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    CMessageBox::Show(m_window, request);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
    return false;
}
