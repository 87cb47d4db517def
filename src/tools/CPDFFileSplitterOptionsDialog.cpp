/*
 * Builds the splitter's range and mode groups and ties their controls to a ToolJobOptions. The
 * constructor adds both groups to the base dialog; ExchangeOptions pairs each control with its
 * value, and UpdateControls enables the number fields whose radio button is chosen. A click on a
 * radio button calls UpdateControls, and a field's steps go through StepValue with a pointer to
 * the member they change.
 */
#include "tools/CPDFFileSplitterOptionsDialog.h"

#include "settings/CPDFSettingsExchange.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CPDFFileSplitterOptionsDialog::CPDFFileSplitterOptionsDialog(QWidget* page)
    : CPDFToolOptionsDialog(PDFToolKind::Split, page)
{
    // Both groups must exist before ExchangeOptions or UpdateControls runs, as these use the
    // controls without a null check.
    AddGroup(MakeRangeGroup());
    AddGroup(MakeModeGroup());
}

// The edit is passed by reference to its pointer, so the one made by MakeNumberField lands in the
// caller's member. The pointer to member lets one lambda serve all four options. The returned
// widget is kept apart from the edit because UpdateControls enables it as a whole.
QWidget* CPDFFileSplitterOptionsDialog::Field(QLineEdit*& edit, int ToolJobOptions::*value, const char* name)
{
    QWidget* field = MakeNumberField(
        edit, [this, value](int step) { StepValue(value, step); }, this);
    edit->setObjectName(QString::fromLatin1(name));
    return field;
}

QWidget* CPDFFileSplitterOptionsDialog::MakeRangeGroup()
{
    auto* group = new QGroupBox(QStringLiteral("PDF File Splitting Ranges"), this);
    auto* grid = new QGridLayout(group);
    // Radio buttons exclude each other within one parent. Each pair has its own group box as
    // parent, so choosing a range does not clear the mode.
    m_wholeRange =
        new QRadioButton(QStringLiteral("Splitting source PDF file from the first page to the last page"), group);
    m_fromTo = new QRadioButton(QStringLiteral("Splitting source PDF file from page:"), group);
    m_wholeRange->setObjectName(QStringLiteral("wholeRange"));
    m_fromTo->setObjectName(QStringLiteral("rangeFromTo"));
    m_fromField = Field(m_from, &ToolJobOptions::SplitFromPage, "fromPage");
    m_toField = Field(m_to, &ToolJobOptions::SplitToPage, "toPage");
    auto* row = new QHBoxLayout;
    row->addWidget(m_fromTo);
    row->addWidget(m_fromField);
    row->addWidget(new QLabel(QStringLiteral("to"), group));
    row->addWidget(m_toField);
    row->addStretch();
    grid->addWidget(m_wholeRange, 0, 0);
    grid->addLayout(row, 1, 0);
    // QRadioButton emits clicked for a user's action but not for setChecked, so code that changes
    // the choice has to call UpdateControls itself.
    for (QRadioButton* radio : {m_wholeRange, m_fromTo})
        connect(radio, &QRadioButton::clicked, this, &CPDFFileSplitterOptionsDialog::UpdateControls);
    return group;
}

QWidget* CPDFFileSplitterOptionsDialog::MakeModeGroup()
{
    auto* group = new QGroupBox(QStringLiteral("PDF File Splitting Mode"), this);
    auto* grid = new QGridLayout(group);
    m_byParts = new QRadioButton(QStringLiteral("Splitting source PDF file to"), group);
    m_byPages = new QRadioButton(QStringLiteral("Splitting source PDF file to parts with"), group);
    m_byParts->setObjectName(QStringLiteral("byParts"));
    m_byPages->setObjectName(QStringLiteral("byPages"));
    m_partsField = Field(m_parts, &ToolJobOptions::SplitPartCount, "partCount");
    m_pagesField = Field(m_pages, &ToolJobOptions::SplitPagesPerPart, "pagesPerPart");
    grid->addWidget(m_byParts, 0, 0);
    grid->addWidget(m_partsField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("parts"), group), 0, 2);
    grid->addWidget(m_byPages, 1, 0);
    grid->addWidget(m_pagesField, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pages in each part"), group), 1, 2);
    // The empty fourth column takes the spare width and keeps the fields next to their labels.
    grid->setColumnStretch(3, 1);
    for (QRadioButton* radio : {m_byParts, m_byPages})
        connect(radio, &QRadioButton::clicked, this, &CPDFFileSplitterOptionsDialog::UpdateControls);
    return group;
}

void CPDFFileSplitterOptionsDialog::ExchangeOptions(CPDFSettingsExchange& exchange, ToolJobOptions& values)
{
    exchange.Radio({m_wholeRange, m_fromTo}, values.SplitRangeMode);
    // The order in the list gives the value: 0 is the whole range, 1 is from page to page.
    // Swapping the buttons would change the meaning of existing values.
    exchange.Integer(m_from, values.SplitFromPage, 1, 9999999);
    exchange.Integer(m_to, values.SplitToPage, 1, 9999999);
    // The option is a bool but Radio works on an index, so it is converted both ways: true becomes
    // 0 and returns as true, false becomes 1 and returns as false. An index other than 1 counts as
    // splitting by parts.
    int mode = values.SplitByPartCount ? 0 : 1;
    exchange.Radio({m_byParts, m_byPages}, mode);
    values.SplitByPartCount = mode != 1;
    exchange.Integer(m_parts, values.SplitPartCount, 1, 9999999);
    exchange.Integer(m_pages, values.SplitPagesPerPart, 1, 9999999);
}

void CPDFFileSplitterOptionsDialog::UpdateControls()
{
    CPDFToolOptionsDialog::UpdateControls();
    // Each field follows its own radio button; disabling it leaves its text in place, so the
    // number is still there when the user switches back.
    m_fromField->setEnabled(m_fromTo->isChecked());
    m_toField->setEnabled(m_fromTo->isChecked());
    m_partsField->setEnabled(m_byParts->isChecked());
    m_pagesField->setEnabled(m_byPages->isChecked());
}
