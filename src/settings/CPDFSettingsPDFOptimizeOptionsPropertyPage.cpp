/*
 * Shows one check box for fast web viewing and ties it to its working value.
 */
#include "settings/CPDFSettingsPDFOptimizeOptionsPropertyPage.h"

#include "settings/CPDFSettingsExchange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

CPDFSettingsPDFOptimizeOptionsPropertyPage::CPDFSettingsPDFOptimizeOptionsPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::OptimizeOptions, QStringLiteral("PDF Optimizing"))
{
}

// The group box is created without a parent; adding it to the window's layout gives it one, and
// with that an owner.
void CPDFSettingsPDFOptimizeOptionsPropertyPage::BuildControls(QWidget* window)
{
    auto* box = new QGroupBox(QStringLiteral("Optimize PDF Document for Fast Web Viewing"));
    auto* inside = new QVBoxLayout(box);
    m_fastWebView =
        new QCheckBox(QStringLiteral("Enable optimizing destination PDF document for \"fast web viewing\""));
    inside->addWidget(m_fastWebView);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(box);
    layout->addStretch(1);
}

// The switch governs no other control, so this pairing is all the page needs and no enabling rules
// follow.
void CPDFSettingsPDFOptimizeOptionsPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Check(m_fastWebView, m_working.OptimizePDFForFastWebViewEnabled);
}
