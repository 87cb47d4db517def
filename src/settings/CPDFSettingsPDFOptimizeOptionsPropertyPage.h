#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

class QCheckBox;

// "PDF Optimizing": one switch, whether every built PDF is linearised for
// fast web viewing.
class CPDFSettingsPDFOptimizeOptionsPropertyPage
    : public TPDFSettingsPropertyPage<OptimizeOptionsValues, &PDFSettingsSnapshot::OptimizeOptions>
{
public:
    CPDFSettingsPDFOptimizeOptionsPropertyPage();

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;

private:
    QCheckBox* m_fastWebView = nullptr;
};
