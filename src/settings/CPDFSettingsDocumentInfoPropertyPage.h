#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

class QLineEdit;

// "PDF Document Info": title, author, subject, keywords and the base link
// every built PDF carries, and the program's creator text, shown but not
// editable. No checks.
class CPDFSettingsDocumentInfoPropertyPage
    : public TPDFSettingsPropertyPage<DocumentInfoValues, &PDFSettingsSnapshot::DocumentInfo>
{
public:
    CPDFSettingsDocumentInfoPropertyPage();

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;

private:
    QLineEdit* m_title = nullptr;
    QLineEdit* m_author = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_keywords = nullptr;
    QLineEdit* m_creator = nullptr;
    QLineEdit* m_baseLink = nullptr;
};
