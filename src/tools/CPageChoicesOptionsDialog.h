#pragma once

#include "tools/CPDFToolOptionsDialog.h"

class CPageChoicesGroup;
class QRadioButton;

// The options dialog of the page extractor and the page remover: the page
// choices, the extractor's extract mode, and the owner-password group.
class CPageChoicesOptionsDialog : public CPDFToolOptionsDialog
{
    Q_OBJECT

public:
    // `tool` is PDFToolKind::Extract or PDFToolKind::Remove.
    CPageChoicesOptionsDialog(PDFToolKind tool, QWidget* page);

protected:
    void ExchangeOptions(CPDFSettingsExchange& exchange, ToolJobOptions& values) override;
    void UpdateControls() override;

private:
    void OnRangeModeClicked();

    CPageChoicesGroup* m_choices;
    QRadioButton* m_pagePerFile = nullptr;
    QRadioButton* m_allInOneFile = nullptr;
};

// The page extractor's options: "PDF Page Extractor Options".
class CPDFPageExtractorOptionsDialog : public CPageChoicesOptionsDialog
{
public:
    explicit CPDFPageExtractorOptionsDialog(QWidget* page)
        : CPageChoicesOptionsDialog(PDFToolKind::Extract, page)
    {
    }
};

// The page remover's options: "PDF Page Remover Options".
class CPDFPageRemoverOptionsDialog : public CPageChoicesOptionsDialog
{
public:
    explicit CPDFPageRemoverOptionsDialog(QWidget* page)
        : CPageChoicesOptionsDialog(PDFToolKind::Remove, page)
    {
    }
};
