#include "settings/CPDFSettingsSheetDialog.h"

#include "settings/CPDFSettingsPropertyPage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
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
    m_captions->setFixedWidth(m_captions->sizeHintForColumn(0) + 2 * m_captions->frameWidth() + 16);
    m_stack = new QStackedWidget;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPDFSettingsSheetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPDFSettingsSheetDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_captions);
    row->addWidget(m_stack, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);

    connect(m_captions, &QListWidget::currentRowChanged, this, &CPDFSettingsSheetDialog::OnPageSelected);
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

bool CPDFSettingsSheetDialog::Apply()
{
    if (CPDFSettingsPropertyPage* current = GetActivePage(); current && !current->UpdateData(true))
        return false;
    for (CPDFSettingsPropertyPage* page : m_pages) {
        if (page->HasPageWindow() && !page->OnApply())
            return false;
    }
    return true;
}

void CPDFSettingsSheetDialog::accept()
{
    if (Apply())
        QDialog::accept();
}

void CPDFSettingsSheetDialog::reject()
{
    for (CPDFSettingsPropertyPage* page : m_pages) {
        if (page->HasPageWindow())
            page->OnCancel();
    }
    QDialog::reject();
}

void CPDFSettingsSheetDialog::done(int result)
{
    QDialog::done(result);
    for (CPDFSettingsPropertyPage* page : m_pages)
        page->DestroyPageWindow();
    m_current = -1;
}
