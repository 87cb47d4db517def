#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

class CSpinArrows;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

// PageSizeUnit
enum PageSizeUnit : int { Millimeters = 0, Points = 1, Inches = 2 };

// "Page Options": a standard, custom or automatic page size, the unit of
// every length on the page, the margins and how many images share a page
// in "All to One". Lengths are kept in the chosen unit; fields and the
// preview show them in the user's locale.
class CPDFSettingsPageOptionsPropertyPage
    : public TPDFSettingsPropertyPage<PageOptionsValues, &PDFSettingsSnapshot::PageOptions>
{
public:
    CPDFSettingsPageOptionsPropertyPage();

    // A standard size in `unit` (0 x 0 for "Auto Size") and its preview text.
    static QString GetStandardPageSize(int index, int unit, float& width, float& height);
    // Multiplies each value by the factor from one unit to the other.
    static void ConvertPageUnits(int from, int to, QList<float*> values);
    // A length as this page writes it: one decimal, three for inches.
    static QString FormatLength(float value, int unit);

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;

private:
    QString PreviewText(float& width, float& height) const;
    void UpdatePageSizePreview();
    void UpdatePageSizeControls();
    void EnableLayoutControls(int standardIndex);
    void OnUnitsChanged();
    void OnSpin(QLineEdit* field, int step, bool isSize);
    bool CheckPageSizeRange(float value);
    bool CheckEdges(float top, float left, float bottom, float right, const QString& sidesMessage,
                    const QString& endsMessage);
    bool CheckImagesPerPageFit();
    void PageSizeInUnit(float& width, float& height) const;

    QList<QAbstractButton*> m_sizeOption;
    QComboBox* m_standard = nullptr;
    QComboBox* m_units = nullptr;
    QComboBox* m_images = nullptr;
    QComboBox* m_orders = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_left = nullptr;
    QLineEdit* m_bottom = nullptr;
    QLineEdit* m_right = nullptr;
    QList<CSpinArrows*> m_sizeSpins;
    QList<CSpinArrows*> m_marginSpins;
    QLabel* m_preview = nullptr;
};
