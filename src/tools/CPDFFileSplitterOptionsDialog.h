#pragma once

#include "tools/CPDFToolOptionsDialog.h"

class QLineEdit;
class QRadioButton;

// The splitter's options, "PDF Splitter Options": the split range (first
// to last page, or from page to page), the split mode (N parts, or parts
// of N pages) and the owner-password group.
class CPDFFileSplitterOptionsDialog : public CPDFToolOptionsDialog
{
    Q_OBJECT

public:
    explicit CPDFFileSplitterOptionsDialog(QWidget* page);

protected:
    void ExchangeOptions(CPDFSettingsExchange& exchange, ToolJobOptions& values) override;
    void UpdateControls() override;

private:
    QWidget* MakeRangeGroup();
    QWidget* MakeModeGroup();
    QWidget* Field(QLineEdit*& edit, int ToolJobOptions::*value, const char* name);

    QRadioButton* m_wholeRange = nullptr;
    QRadioButton* m_fromTo = nullptr;
    QRadioButton* m_byParts = nullptr;
    QRadioButton* m_byPages = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_parts = nullptr;
    QLineEdit* m_pages = nullptr;
    QWidget* m_fromField = nullptr;
    QWidget* m_toField = nullptr;
    QWidget* m_partsField = nullptr;
    QWidget* m_pagesField = nullptr;
};
