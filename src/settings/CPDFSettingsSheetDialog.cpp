/*
 * Shows the pages one at a time and decides when their values are taken, committed or put back.
 * SetActivePage is the way in for list clicks, the start page and a page whose check failed; it
 * reads the controls of the page being left first. OK runs in two halves, with the path looks
 * between them, and Apply finishes the work in the callback. Both OK and Cancel end in done(),
 * which destroys the page windows.
 */
#include "settings/CPDFSettingsSheetDialog.h"

#include "settings/CPDFSettingsPropertyPage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

CPDFSettingsSheetDialog::CPDFSettingsSheetDialog(const std::vector<CPDFSettingsPropertyPage*>& pages, int startPage,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_pages(pages)
{
    setWindowTitle(QStringLiteral("Settings"));
    m_captions = new QListWidget;
    m_captions->setObjectName(QStringLiteral("pageList"));
    for (const CPDFSettingsPropertyPage* page : m_pages)
        m_captions->addItem(page->Caption());
    // Needs the captions already added, since the width follows the widest: a hint of 150 with a
    // frame of 1 gives 150 + 2 + 16 = 168.
    m_captions->setFixedWidth(m_captions->sizeHintForColumn(0) + 2 * m_captions->frameWidth() + 16);
    m_stack = new QStackedWidget;

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CPDFSettingsSheetDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CPDFSettingsSheetDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_captions);
    row->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(m_buttons);

    connect(m_captions, &QListWidget::currentRowChanged, this, &CPDFSettingsSheetDialog::OnPageSelected);
    // With eleven pages, -1 or 11 opens page 0.
    SetActivePage(startPage >= 0 && startPage < int(m_pages.size()) ? startPage : 0);
}

CPDFSettingsSheetDialog::~CPDFSettingsSheetDialog() = default;

CPDFSettingsPropertyPage* CPDFSettingsSheetDialog::GetActivePage() const
{
    return m_current >= 0 ? m_pages.at(size_t(m_current)) : nullptr;
}

int CPDFSettingsSheetDialog::GetActiveIndex() const
{
    return m_current;
}

bool CPDFSettingsSheetDialog::SetActivePage(CPDFSettingsPropertyPage* page)
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == page)
            return SetActivePage(int(i));
    }
    return false;
}

bool CPDFSettingsSheetDialog::SetActivePage(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return false;
    if (index == m_current)
        return true;
    if (CPDFSettingsPropertyPage* leaving = GetActivePage(); leaving && !leaving->UpdateData(true)) {
        // A click has already moved the list's selection, so it is put back on the page that
        // stays. Blocked signals keep this from calling OnPageSelected again.
        const QSignalBlocker block(m_captions);
        m_captions->setCurrentRow(m_current);
        return false;
    }
    CPDFSettingsPropertyPage* page = m_pages.at(size_t(index));
    if (!page->HasPageWindow())
        m_stack->addWidget(page->CreatePageWindow(this));
    m_stack->setCurrentWidget(page->GetPageWindow());
    m_current = index;
    {
        const QSignalBlocker block(m_captions);
        m_captions->setCurrentRow(index);
    }
    page->OnSetActive();
    return true;
}

void CPDFSettingsSheetDialog::OnPageSelected(int row)
{
    SetActivePage(row);
}

bool CPDFSettingsSheetDialog::Apply(const CSettingsPathLooks::Found& found)
{
    for (CPDFSettingsPropertyPage* page : m_pages) {
        // A page without a window had no controls to change it in this run, so it is skipped.
        if (page->HasPageWindow() && !page->OnApply(found))
            return false;
    }
    return true;
}

void CPDFSettingsSheetDialog::accept()
{
    if (LookingAtPaths())
        return;
    // Only the current page can hold unread controls; the others were read when they were left.
    if (CPDFSettingsPropertyPage* current = GetActivePage(); current && !current->UpdateData(true))
        return;
    QStringList paths;
    for (CPDFSettingsPropertyPage* page : m_pages) {
        if (page->HasPageWindow())
            paths << page->PathsToLookAt();
    }
    // The callback may run before Ask returns, hence the second test of LookingAtPaths below. It
    // enables the pages before Apply, because a disabled field could not take the focus when a
    // check fails.
    m_looks.Ask(paths, [this](const CSettingsPathLooks::Found& found) {
        ShowBusy(false);
        if (Apply(found))
            QDialog::accept();
    });
    // Answered at once when there was nothing to look at.
    if (LookingAtPaths())
        ShowBusy(true);
}

void CPDFSettingsSheetDialog::ShowBusy(bool busy)
{
    // No busy pointer: its shape may be read from the user's icon folders,
    // on this thread, and the home folder may not answer.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!busy);
    m_captions->setEnabled(!busy);
    m_stack->setEnabled(!busy);
}

void CPDFSettingsSheetDialog::reject()
{
    // Dropped first, so that a late answer cannot apply the pages after Cancel.
    m_looks.Drop();
    ShowBusy(false);
    // Must come before QDialog::reject, which calls done(): after that no page has a window and
    // none would be reverted.
    for (CPDFSettingsPropertyPage* page : m_pages) {
        if (page->HasPageWindow())
            page->OnCancel();
    }
    QDialog::reject();
}

void CPDFSettingsSheetDialog::done(int result)
{
    m_looks.Drop();
    ShowBusy(false);
    QDialog::done(result);
    for (CPDFSettingsPropertyPage* page : m_pages)
        page->DestroyPageWindow();
    // The former current page has no window any more, so GetActivePage must return null.
    m_current = -1;
}
