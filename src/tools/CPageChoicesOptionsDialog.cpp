/*
 * Puts the page choices into a tool's options dialog and adds the choice of one file per page or
 * one file for all where the tool offers it. The base class drives the exchange and the enabling
 * through the two overrides, while the group's handlers lead back here for range-mode clicks and
 * arrow steps.
 */
#include "tools/CPageChoicesOptionsDialog.h"

#include "engine/tools/PDFToolDescriptor.h"
#include "settings/CPDFSettingsExchange.h"
#include "tools/CPageChoicesGroup.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CPageChoicesOptionsDialog::CPageChoicesOptionsDialog(PDFToolKind tool, QWidget* page)
    : CPDFToolOptionsDialog(tool, page)
    , m_choices(new CPageChoicesGroup(PDFToolDescriptor::For(tool).RemovesPages, this))
{
    AddGroup(m_choices);
    m_choices->SetHandlers([this] { OnRangeModeClicked(); },
                           [this](int ToolJobOptions::*field, int step) { StepValue(field, step); });
    // A tool without this choice ends here with both mode radios null, which ExchangeOptions tests
    // before it uses them.
    if (!PDFToolDescriptor::For(tool).ChoosesOneFileOrParts())
        return;
    auto* mode = new QGroupBox(QStringLiteral("PDF Page Extracting Mode"), this);
    auto* column = new QVBoxLayout(mode);
    m_pagePerFile = new QRadioButton(
        QStringLiteral("Extract one PDF page and build to one PDF file (\"1 PDF page = 1 PDF File\")"), mode);
    m_allInOneFile = new QRadioButton(
        QStringLiteral("Extract all PDF pages and build to one PDF file (\"All PDF pages = 1 PDF File\")"), mode);
    m_pagePerFile->setObjectName(QStringLiteral("pagePerFile"));
    m_allInOneFile->setObjectName(QStringLiteral("allInOneFile"));
    column->addWidget(m_pagePerFile);
    column->addWidget(m_allInOneFile);
    AddGroup(mode);
}

void CPageChoicesOptionsDialog::ExchangeOptions(CPDFSettingsExchange& exchange, ToolJobOptions& values)
{
    // The exchange follows the dialog's choices in a fixed order: range mode, extract mode, then
    // the fields.
    m_choices->ExchangeRangeMode(exchange, values);
    if (m_pagePerFile)
        exchange.Radio({m_pagePerFile, m_allInOneFile}, values.ExtractMode);
    m_choices->ExchangeFields(exchange, values);
}

void CPageChoicesOptionsDialog::UpdateControls()
{
    CPDFToolOptionsDialog::UpdateControls();
    m_choices->UpdateControls();
}

void CPageChoicesOptionsDialog::OnRangeModeClicked()
{
    // The fields are taken first; a failed one is told and the enabling follows all the same.
    TakeValues();
    UpdateControls();
}
