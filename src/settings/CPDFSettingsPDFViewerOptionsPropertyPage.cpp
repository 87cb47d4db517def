/*
 * Lays out the viewer options in four group boxes and keeps the controls that depend on full
 * screen mode switched off otherwise. BuildControls makes the widgets, DoDataExchange pairs them
 * with the working values, and OnInitDialog brings the enabled states in line with what the combos
 * show. The two rule methods read the combos themselves, so the combos must hold their values
 * before OnInitDialog runs. Later, a user's change of page mode or duration runs the same rules
 * again.
 */
#include "settings/CPDFSettingsPDFViewerOptionsPropertyPage.h"

#include "engine/compose/CJobSettingsLoader.h"
#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace CPDFSettingsControls;

CPDFSettingsPDFViewerOptionsPropertyPage::CPDFSettingsPDFViewerOptionsPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::ViewerOptions, QStringLiteral("PDF Viewer Options"))
{
}

const char* const* CPDFSettingsPDFViewerOptionsPropertyPage::GetPDFPageTransitionEffectNames()
{
    return CJobSettingsLoader::kPDFPageTransitionEffectNames;
}

void CPDFSettingsPDFViewerOptionsPropertyPage::BuildControls(QWidget* window)
{
    // Group sets the grid pointer through its second argument, so it has to run before the first
    // addWidget on that grid.
    QGridLayout* preferences = nullptr;
    QGroupBox* preferencesBox = Group(QStringLiteral("PDF Viewer Preferences"), preferences);
    m_hideToolBar = new QCheckBox(QStringLiteral("Hide tool bar"));
    m_hideMenuBar = new QCheckBox(QStringLiteral("Hide menu bar"));
    m_hideWindowControls = new QCheckBox(QStringLiteral("Hide window controls"));
    m_displayTitle = new QCheckBox(QStringLiteral("Display PDF file title"));
    preferences->addWidget(m_hideToolBar, 0, 0);
    preferences->addWidget(m_hideMenuBar, 0, 1);
    preferences->addWidget(m_hideWindowControls, 1, 0);
    preferences->addWidget(m_displayTitle, 1, 1);

    QGridLayout* fit = nullptr;
    QGroupBox* fitBox = Group(QStringLiteral("PDF Page Fit Preferences"), fit);
    m_fit = Radios({QStringLiteral("Fit width"), QStringLiteral("Fit height"), QStringLiteral("Fit window"),
                    QStringLiteral("Fit visible"), QStringLiteral("Fit visible width"),
                    QStringLiteral("Fit visible height")});
    // Fills three rows per column, top to bottom: index 4, "Fit visible width", goes to row 1,
    // column 1.
    for (int i = 0; i < m_fit.size(); ++i)
        fit->addWidget(m_fit[i], i % 3, i / 3);

    QGridLayout* open = nullptr;
    QGroupBox* openBox = Group(QStringLiteral("When Open PDF Document"), open);
    // The order is tied to kFullScreen: "Full screen" must stay at index 3, or the rules below
    // react to the wrong entry.
    m_pageMode = DropDown(QStringLiteral("OpenPDFDocumentPageMode"),
                          {QStringLiteral("Default"), QStringLiteral("Show bookmarks (if contains)"),
                           QStringLiteral("Show thumbnails"), QStringLiteral("Full screen")});
    m_pageLayout = DropDown(QStringLiteral("OpenPDFDocumentPageLayout"),
                            {QStringLiteral("Default"), QStringLiteral("Single page"), QStringLiteral("One column"),
                             QStringLiteral("Two columns (left)"), QStringLiteral("Two columns (right)"),
                             QStringLiteral("Two pages (left)"), QStringLiteral("Two pages (right)")});
    open->addWidget(new QLabel(QStringLiteral("Page Mode:")), 0, 0);
    open->addWidget(m_pageMode, 0, 1);
    open->addWidget(new QLabel(QStringLiteral("Page Layout:")), 1, 0);
    open->addWidget(m_pageLayout, 1, 1);
    open->setColumnStretch(2, 1);

    QGridLayout* transition = nullptr;
    QGroupBox* transitionBox =
        Group(QStringLiteral("PDF Page Transition Options (Only Available in \"Full Screen\" Page Mode)"), transition);
    QStringList effects;
    // The table comes as a bare pointer without a length, so the count is spelled out here; a
    // larger bound would read past its 13 entries. Combo index i is table entry i.
    for (int i = 0; i < 13; ++i)
        effects.append(QLatin1String(GetPDFPageTransitionEffectNames()[i]));
    m_effect = DropDown(QStringLiteral("PDFPageTransitionEffect"), effects);
    // "Custom" must stay at index 8, the value of kCustomDuration. The index is not a number of
    // seconds: index 5 is "10 seconds".
    m_duration = DropDown(QStringLiteral("PDFPageTransitionDuration"),
                          {QStringLiteral("1 second"), QStringLiteral("2 seconds"), QStringLiteral("3 seconds"),
                           QStringLiteral("4 seconds"), QStringLiteral("5 seconds"), QStringLiteral("10 seconds"),
                           QStringLiteral("15 seconds"), QStringLiteral("30 seconds"), QStringLiteral("Custom")});
    m_seconds = NumberField(QStringLiteral("PDFPageTransitionCustomDurationSeconds"));
    auto* custom = new QHBoxLayout;
    custom->addWidget(new QLabel(QStringLiteral("Custom:")));
    custom->addWidget(m_seconds);
    custom->addWidget(new QLabel(QStringLiteral("seconds")));
    custom->addStretch(1);
    transition->addWidget(new QLabel(QStringLiteral("Transition Effect:")), 0, 0);
    transition->addWidget(m_effect, 0, 1);
    transition->addWidget(new QLabel(QStringLiteral("Duration (seconds):")), 1, 0);
    transition->addWidget(m_duration, 1, 1);
    transition->addLayout(custom, 1, 2);
    transition->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(preferencesBox);
    layout->addWidget(fitBox);
    layout->addWidget(openBox);
    layout->addWidget(transitionBox);
    layout->addStretch(1);

    // The activated signal comes from a user's choice, not from setCurrentIndex, so values loaded
    // by code don't run the rules; that is why OnInitDialog calls them. With window as the context
    // object, the connections end when it is destroyed.
    QObject::connect(m_pageMode, &QComboBox::activated, window, [this] { ApplyPageModeRules(); });
    QObject::connect(m_duration, &QComboBox::activated, window, [this] { ApplyDurationRule(); });
}

void CPDFSettingsPDFViewerOptionsPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Check(m_hideToolBar, m_working.HideToolBarEnabled);
    exchange.Check(m_hideMenuBar, m_working.HideMenuBarEnabled);
    exchange.Check(m_hideWindowControls, m_working.HideWindowControlsEnabled);
    exchange.Check(m_displayTitle, m_working.DisplayPDFFileTitleEnabled);
    exchange.Radio(m_fit, m_working.PDFPageFitOptions);
    exchange.ComboIndex(m_pageMode, m_working.OpenPDFDocumentPageMode_ComboIndex);
    exchange.ComboIndex(m_pageLayout, m_working.OpenPDFDocumentPageLayout_ComboIndex);
    exchange.ComboIndex(m_effect, m_working.PDFPageTransitionEffect_ComboIndex);
    exchange.ComboIndex(m_duration, m_working.PDFPageTransitionDuration_ComboIndex);
    // Here 1 and 500 are the bounds for the custom seconds, passed whichever duration is chosen.
    exchange.Integer(m_seconds, m_working.PDFPageTransitionCustomDurationSeconds, 1, 500);
}

void CPDFSettingsPDFViewerOptionsPropertyPage::OnInitDialog()
{
    ApplyPageModeRules();
}

// Page layout and full screen exclude each other: choosing index 3 turns the layout combo off and
// the effect and duration combos on. The duration rule has to follow, because the seconds field
// depends on the page mode too. Leaving full screen with "Custom" still selected therefore
// disables the seconds field as well.
void CPDFSettingsPDFViewerOptionsPropertyPage::ApplyPageModeRules()
{
    m_working.OpenPDFDocumentPageMode_ComboIndex = m_pageMode->currentIndex();
    const bool fullScreen = m_working.OpenPDFDocumentPageMode_ComboIndex == kFullScreen;
    m_pageLayout->setEnabled(!fullScreen);
    Enable({m_effect, m_duration}, fullScreen);
    ApplyDurationRule();
}

void CPDFSettingsPDFViewerOptionsPropertyPage::ApplyDurationRule()
{
    // The page mode is read again so that this method also works on its own, as the duration
    // handler calls it. The seconds field needs both conditions: mode 3 with duration 8 enables
    // it, mode 3 with duration 7 does not.
    m_working.OpenPDFDocumentPageMode_ComboIndex = m_pageMode->currentIndex();
    m_working.PDFPageTransitionDuration_ComboIndex = m_duration->currentIndex();
    m_seconds->setEnabled(m_working.OpenPDFDocumentPageMode_ComboIndex == kFullScreen
                          && m_working.PDFPageTransitionDuration_ComboIndex == kCustomDuration);
}
