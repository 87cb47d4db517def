#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

class CSpinArrows;
class QAbstractButton;
class QComboBox;
class QLineEdit;

// "PDF / Image Layout": how every picture and imported page is turned,
// placed and scaled. The only checks are the two number fields' ranges,
// which hold whatever is chosen.
class CPDFSettingsImageLayoutPropertyPage
    : public TPDFSettingsPropertyPage<ImageLayoutValues, &PDFSettingsSnapshot::ImageLayout>
{
public:
    static constexpr int kCustomResolution = 14;

    CPDFSettingsImageLayoutPropertyPage();

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;

private:
    void ApplyRotationRule();
    void ApplyFitRules();
    void ApplyResolutionRule();

    QList<QAbstractButton*> m_rotationOption;
    QList<QAbstractButton*> m_fitOption;
    QComboBox* m_rotation = nullptr;
    QComboBox* m_horizontal = nullptr;
    QComboBox* m_vertical = nullptr;
    QComboBox* m_scalingAuto = nullptr;
    QComboBox* m_withoutScaling = nullptr;
    QComboBox* m_resolution = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_custom = nullptr;
    CSpinArrows* m_factorSpin = nullptr;
};
