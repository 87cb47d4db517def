/*
 * Shows the document info as two groups of text fields and moves their text to and from the page's
 * working values. BuildControls has to run first, because the exchange and OnInitDialog use the
 * field pointers it sets. The creator field stands apart: it is filled from a constant and is not
 * exchanged.
 */
#include "settings/CPDFSettingsDocumentInfoPropertyPage.h"

#include "settings/CPDFSettingsExchange.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The form is already set on its group box, so addRow makes that box the parent of the edit, which
// then deletes it.
QLineEdit* addField(QFormLayout* form, const QString& label, const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

} // namespace

CPDFSettingsDocumentInfoPropertyPage::CPDFSettingsDocumentInfoPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::DocumentInfo, QStringLiteral("PDF Document Info"))
{
}

void CPDFSettingsDocumentInfoPropertyPage::BuildControls(QWidget* window)
{
    auto* info = new QGroupBox(QStringLiteral("PDF Document Base Information"));
    auto* infoForm = new QFormLayout(info);
    m_title = addField(infoForm, QStringLiteral("Title:"), QStringLiteral("Title"));
    m_author = addField(infoForm, QStringLiteral("Author:"), QStringLiteral("Author"));
    m_subject = addField(infoForm, QStringLiteral("Subject:"), QStringLiteral("Subject"));
    m_keywords = addField(infoForm, QStringLiteral("Keywords:"), QStringLiteral("Keywords"));
    m_creator = addField(infoForm, QStringLiteral("Creator:"), QStringLiteral("Creator"));

    auto* link = new QGroupBox(QStringLiteral("PDF Document Link"));
    auto* linkForm = new QFormLayout(link);
    m_baseLink = addField(linkForm, QStringLiteral("Link:"), QStringLiteral("BaseLink"));

    // The window takes over both group boxes here; the stretch at the end takes the spare height,
    // so they stay at the top.
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(info);
    layout->addWidget(link);
    layout->addStretch(1);
}

// The exchange decides the direction, so this one list serves both loading and saving.
void CPDFSettingsDocumentInfoPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Text(m_title, m_working.Title);
    exchange.Text(m_author, m_working.Author);
    exchange.Text(m_subject, m_working.Subject);
    exchange.Text(m_keywords, m_working.Keywords);
    exchange.Text(m_baseLink, m_working.BaseLink);
}

void CPDFSettingsDocumentInfoPropertyPage::OnInitDialog()
{
    m_creator->setText(QLatin1String(DocumentInfoValues::kCreator));
    m_creator->setEnabled(false);
}
