#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <array>

class CColorPicker;
class CComboBoxWithToolTip;
class CHistoryComboWithToolTip;
class CTrueTypeFontCombo;
class QComboBox;
class QMenu;
class QPushButton;

// "Page Header & Footer": a line of text with placeholders, or an image,
// stamped at the top and at the bottom of every page, each with its
// position, fit, link, font and colour. The content and link fields are
// filled from their histories, not from the values, and read back on OK;
// an image header or footer needs an existing, readable file.
class CPDFSettingsPDFPageHeaderFooterPropertyPage
    : public TPDFSettingsPropertyPage<HeaderFooterValues, &PDFSettingsSnapshot::HeaderFooter>
{
public:
    enum Side { Header, Footer };
    // The history section and its fixed prefix.
    static constexpr const char* kHistorySection = "Settings\\PDFPageHeader&Footer";
    static constexpr const char* kHistoryPrefix = "PDFPageHeader&Footer";

    CPDFSettingsPDFPageHeaderFooterPropertyPage();

    const PageStampValues& GetHeader() const { return m_committed.Header; }
    const PageStampValues& GetFooter() const { return m_committed.Footer; }

    // The "&Text Content" menu of a side while it is open, else null.
    QMenu* GetTextContentMenu(Side side) const;

    // The image file of each side that stamps one.
    QStringList PathsToLookAt() override;

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;
    void CommitWorking() override;

private:
    struct SideControls {
        QComboBox* type = nullptr;
        CHistoryComboWithToolTip* content = nullptr;
        QPushButton* browse = nullptr;
        QComboBox* position = nullptr;
        CHistoryComboWithToolTip* webLink = nullptr;
        QComboBox* fitMode = nullptr;
        CComboBoxWithToolTip* fitOptions = nullptr;
        CTrueTypeFontCombo* font = nullptr;
        CColorPicker* color = nullptr;
        QComboBox* size = nullptr;
        QComboBox* effect = nullptr;
        QComboBox* renderMode = nullptr;
        QMenu* menu = nullptr;
    };

    PageStampValues& Working(Side side) { return side == Header ? m_working.Header : m_working.Footer; }
    const PageStampValues& Committed(Side side) const
    {
        return side == Header ? m_committed.Header : m_committed.Footer;
    }
    QWidget* BuildSide(Side side);
    void ApplyTypeRules(Side side);
    void OnBrowse(Side side);
    void InsertPlaceholder(Side side, const QString& placeholder);
    void ReadFields(Side side);
    bool CheckImage(Side side);

    std::array<SideControls, 2> m_sides;
};
