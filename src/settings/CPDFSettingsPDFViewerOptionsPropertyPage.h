#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "PDF Viewer Options": what a viewer hides and shows, how the first page
// fits its window, the page mode and layout on opening and, in full
// screen only, the page transition and its duration.
class CPDFSettingsPDFViewerOptionsPropertyPage
    : public TPDFSettingsPropertyPage<ViewerOptionsValues, &PDFSettingsSnapshot::ViewerOptions>
{
public:
    static constexpr int kFullScreen = 3;
    static constexpr int kCustomDuration = 8;

    CPDFSettingsPDFViewerOptionsPropertyPage();

    // The 13 transition keywords in the order of the effect list; the
    // engine's own table, alive for the whole run.
    static const char* const* GetPDFPageTransitionEffectNames();

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;

private:
    void ApplyPageModeRules();
    void ApplyDurationRule();

    QCheckBox* m_hideToolBar = nullptr;
    QCheckBox* m_hideMenuBar = nullptr;
    QCheckBox* m_hideWindowControls = nullptr;
    QCheckBox* m_displayTitle = nullptr;
    QList<QAbstractButton*> m_fit;
    QComboBox* m_pageMode = nullptr;
    QComboBox* m_pageLayout = nullptr;
    QComboBox* m_effect = nullptr;
    QComboBox* m_duration = nullptr;
    QLineEdit* m_seconds = nullptr;
};
