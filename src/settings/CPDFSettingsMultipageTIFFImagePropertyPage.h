#pragma once

#include "engine/settings/PageRangeRecord.h"
#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

#include <vector>

class CPDFSettingsGeneralPropertyPage;
class CPageNumberEdit;
class CSpinArrows;
class QAbstractButton;
class QComboBox;
class QLineEdit;

// "TIFF Options": which pages of a multi-page TIFF a build converts (a
// range, a preset or a typed list) and, in "One to One" mode only,
// whether each page becomes a PDF file of its own. The typed list is
// checked on OK only while it is the chosen option.
class CPDFSettingsMultipageTIFFImagePropertyPage
    : public TPDFSettingsPropertyPage<MultipageTIFFValues, &PDFSettingsSnapshot::MultipageTIFF>
{
public:
    // The General page, whose live build mode decides the convert mode;
    // it lives as long as this page.
    explicit CPDFSettingsMultipageTIFFImagePropertyPage(CPDFSettingsGeneralPropertyPage* general);

    // The records of the committed text, whatever was last checked: after
    // a restart, a refused OK or a Cancel they still describe what a job
    // converts.
    std::vector<PageRangeRecord> GetParsedTIFFPageNumbers() const;
    int GetParsedTIFFPageNumberCount() const;

    void OnSetActive() override;

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;

private:
    void ApplyRangeRule();
    void ApplyModeRule();

    CPDFSettingsGeneralPropertyPage* m_general;
    QList<QAbstractButton*> m_rangeOption;
    QList<QAbstractButton*> m_modeOption;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    CSpinArrows* m_startSpin = nullptr;
    CSpinArrows* m_endSpin = nullptr;
    QComboBox* m_preset = nullptr;
    CPageNumberEdit* m_pageNumbers = nullptr;
};
