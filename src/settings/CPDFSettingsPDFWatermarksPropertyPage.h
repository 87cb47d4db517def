#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

class CColorPicker;
class CHistoryComboWithToolTip;
class CSpinArrows;
class CTrueTypeFontCombo;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Watermarks": a text or an image stamped on every page at one of nine
// places, turned by a whole number of degrees, with a link. The content
// field shows the chosen type's value; the link fields and the content
// list are histories, listed alphabetically. An image watermark needs an
// existing, readable file.
class CPDFSettingsPDFWatermarksPropertyPage
    : public TPDFSettingsPropertyPage<WatermarkValues, &PDFSettingsSnapshot::Watermarks>
{
public:
    // The history section and its fixed prefix.
    static constexpr const char* kHistorySection = "Settings\\Watermarks";
    static constexpr const char* kHistoryPrefix = "Watermarks";

    CPDFSettingsPDFWatermarksPropertyPage();

    // The image file, when the watermark is one.
    QStringList PathsToLookAt() override;

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;
    void CommitWorking() override;

private:
    QWidget* BuildTypeAndPosition();
    QWidget* BuildTextOptions();
    QWidget* BuildImageOptions();
    void ApplyTypeRules();
    void OnBrowse();
    // The combos' texts into the working values.
    void ReadFields();

    QComboBox* m_type = nullptr;
    CHistoryComboWithToolTip* m_content = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_horizontal = nullptr;
    QComboBox* m_vertical = nullptr;
    QComboBox* m_effect = nullptr;
    CHistoryComboWithToolTip* m_textLink = nullptr;
    QLineEdit* m_textRotation = nullptr;
    CSpinArrows* m_textSpin = nullptr;
    CTrueTypeFontCombo* m_font = nullptr;
    CColorPicker* m_color = nullptr;
    QComboBox* m_renderMode = nullptr;
    QComboBox* m_fitOption = nullptr;
    CHistoryComboWithToolTip* m_imageLink = nullptr;
    QLineEdit* m_imageRotation = nullptr;
    CSpinArrows* m_imageSpin = nullptr;
};
