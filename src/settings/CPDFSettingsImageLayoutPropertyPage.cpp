/*
 * Builds the controls that say how pictures are turned, placed and fitted to a PDF page, and greys
 * those the current choice does not use. Choices are kept as positions in the lists that
 * BuildControls fills, so the order of radios and entries is part of the settings. DoDataExchange
 * pairs each field with its member of m_working. The Apply rules read the radios to decide what is
 * enabled: OnInitDialog runs them for the opening state, and the signal handlers run them again
 * when the user chooses. BuildControls must have run before them, as they use the widget pointers
 * untested.
 */
#include "settings/CPDFSettingsImageLayoutPropertyPage.h"

#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CSpinArrows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace CPDFSettingsControls;

namespace {

// The position in this list is what the settings keep, so an entry added or moved changes the
// meaning of values already kept. "Default" is 0, "300 dpi" is 8 and "Custom" is 14, which must
// stay equal to kCustomResolution, or ApplyResolutionRule would open the custom field for the
// wrong entry.
const QStringList kResolutions = {
    QStringLiteral("Default"),  QStringLiteral("72 dpi"),   QStringLiteral("96 dpi"),  QStringLiteral("100 dpi"),
    QStringLiteral("144 dpi"),  QStringLiteral("150 dpi"),  QStringLiteral("200 dpi"), QStringLiteral("288 dpi"),
    QStringLiteral("300 dpi"),  QStringLiteral("400 dpi"),  QStringLiteral("600 dpi"), QStringLiteral("1200 dpi"),
    QStringLiteral("2400 dpi"), QStringLiteral("2540 dpi"), QStringLiteral("Custom"),
};

} // namespace

CPDFSettingsImageLayoutPropertyPage::CPDFSettingsImageLayoutPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::ImageLayout, QStringLiteral("PDF / Image Layout"))
{
}

// Creates the three groups one after the other and stacks them in the window's layout; the signals
// are connected last, when every widget they lead to exists.
void CPDFSettingsImageLayoutPropertyPage::BuildControls(QWidget* window)
{
    QGridLayout* rotation = nullptr;
    QGroupBox* rotationBox = Group(QStringLiteral("Rotation (Counter Clock-Wise)"), rotation);
    // The rules address these radios by position: [1] is the one that makes the drop-down beside
    // it usable.
    m_rotationOption =
        Radios({QStringLiteral("Set rotation degrees individually in file list"), QStringLiteral("Rotate all files:")});
    // The kept value is the entry's position, not the angle: "180 degrees" is kept as 2.
    m_rotation = DropDown(QStringLiteral("RotationDegreeForAllImage"),
                          {QStringLiteral("0 degree"), QStringLiteral("90 degrees"), QStringLiteral("180 degrees"),
                           QStringLiteral("270 degrees")});
    rotation->addWidget(m_rotationOption[0], 0, 0, 1, 2);
    rotation->addWidget(m_rotationOption[1], 1, 0);
    rotation->addWidget(m_rotation, 1, 1);
    rotation->setColumnStretch(2, 1);

    QGridLayout* position = nullptr;
    QGroupBox* positionBox = Group(QStringLiteral("Position"), position);
    m_horizontal = DropDown(QStringLiteral("ImagePositionHorizontal"),
                            {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    m_vertical = DropDown(QStringLiteral("ImagePositionVertical"),
                          {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    position->addWidget(new QLabel(QStringLiteral("Horizontal:")), 0, 0);
    position->addWidget(m_horizontal, 0, 1);
    position->addWidget(new QLabel(QStringLiteral("Vertical:")), 0, 2);
    position->addWidget(m_vertical, 0, 3);
    position->setColumnStretch(4, 1);

    QGridLayout* fit = nullptr;
    QGroupBox* fitBox = Group(QStringLiteral("Source PDF Page Fitting into the Destination PDF Page Options"), fit);
    // The order ties each radio to its controls: [0] to the automatic scaling list, [1] to the
    // list without scaling, [2] to the factor and resolution row. ApplyFitRules relies on the same
    // positions.
    m_fitOption = Radios({QStringLiteral("Scaling automatically:"), QStringLiteral("Fit without scaling:"),
                          QStringLiteral("Set scaling factor:")});
    m_scalingAuto = DropDown(QStringLiteral("ImageFitIntoPDFPage_ScalingAuto"),
                             {QStringLiteral("Fit image into the PDF page while preserving aspect ratio"),
                              QStringLiteral("Stretch image to the PDF page in horizontal and vertical direction"),
                              QStringLiteral("Stretch image to the PDF page in horizontal or vertical direction")});
    m_withoutScaling = DropDown(QStringLiteral("ImageFitIntoPDFPage_WithoutScaling"),
                                {QStringLiteral("Only position the image without scaling and clipping"),
                                 QStringLiteral("Place image and clipping it if the image exceeds the PDF page")});
    m_factor = NumberField(QStringLiteral("ImageFitIntoPDFPage_ScalingFactors"));
    m_factorSpin = new CSpinArrows;
    m_resolution = DropDown(QStringLiteral("ImageFitIntoPDFPage_DPISettings"), kResolutions);
    m_custom = NumberField(QStringLiteral("ImageFitIntoPDFPage_DPISettings_Custom"));
    auto* factorRow = new QHBoxLayout;
    factorRow->addWidget(m_factor);
    factorRow->addWidget(new QLabel(QStringLiteral("%")));
    factorRow->addWidget(m_factorSpin);
    factorRow->addSpacing(12);
    factorRow->addWidget(new QLabel(QStringLiteral("Resolution:")));
    factorRow->addWidget(m_resolution);
    factorRow->addSpacing(12);
    factorRow->addWidget(new QLabel(QStringLiteral("Custom:")));
    factorRow->addWidget(m_custom);
    factorRow->addWidget(new QLabel(QStringLiteral("dpi")));
    factorRow->addStretch(1);
    // Each choice's own controls on the line below it, indented, so that the
    // long choices keep the page within the sheet's width.
    fit->addWidget(m_fitOption[0], 0, 0, 1, 2);
    fit->addWidget(m_scalingAuto, 1, 1);
    fit->addWidget(m_fitOption[1], 2, 0, 1, 2);
    fit->addWidget(m_withoutScaling, 3, 1);
    fit->addWidget(m_fitOption[2], 4, 0, 1, 2);
    fit->addLayout(factorRow, 5, 1);
    // Column 0 holds no widget of its own, as the radios span both columns, so without a minimum
    // width it could shrink to nothing and the indent would be lost. Three average characters make
    // the indent follow the font.
    fit->setColumnMinimumWidth(0, m_fitOption[0]->fontMetrics().averageCharWidth() * 3);
    fit->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(rotationBox);
    layout->addWidget(positionBox);
    layout->addWidget(fitBox);
    layout->addStretch(1);

    // Qt sends clicked and activated for what the user does, not when code checks a radio or sets
    // an index. Values loaded into the controls therefore do not trigger the rules, which is why
    // OnInitDialog calls them itself.
    for (QAbstractButton* radio : m_rotationOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyRotationRule(); });
    for (QAbstractButton* radio : m_fitOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyFitRules(); });
    QObject::connect(m_resolution, &QComboBox::activated, window, [this] { ApplyResolutionRule(); });
    // SpinStep is given the same member that DoDataExchange pairs with m_factor; the two must keep
    // naming one member, or the arrows would step a number other than the one shown beside them.
    m_factorSpin->SetStepHandler([this](int step) { SpinStep(m_working.ImageFitIntoPDFPage_ScalingFactors, step, 1); });
}

void CPDFSettingsImageLayoutPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Radio(m_rotationOption, m_working.ImageRotationOptions);
    exchange.ComboIndex(m_rotation, m_working.RotationDegreeForAllImage_ComboIndex);
    exchange.ComboIndex(m_horizontal, m_working.ImagePositionHorizontal_ComboIndex);
    exchange.ComboIndex(m_vertical, m_working.ImagePositionVertical_ComboIndex);
    exchange.Radio(m_fitOption, m_working.ImageFitIntoPDFPageOptions);
    exchange.ComboIndex(m_scalingAuto, m_working.ImageFitIntoPDFPage_ScalingAuto_ComboIndex);
    exchange.ComboIndex(m_withoutScaling, m_working.ImageFitIntoPDFPage_WithoutScaling_ComboIndex);
    exchange.ComboIndex(m_resolution, m_working.ImageFitIntoPDFPage_DPISettings_ComboIndex);
    // The bounds are percent for the factor and dpi for the custom resolution below, whose least
    // value, 72, is also the lowest fixed entry of kResolutions.
    exchange.Integer(m_factor, m_working.ImageFitIntoPDFPage_ScalingFactors, 1, 6400);
    exchange.Integer(m_custom, m_working.ImageFitIntoPDFPage_DPISettings_Custom, 72, 6400);
}

// ApplyResolutionRule needs no call here, since ApplyFitRules ends with it.
void CPDFSettingsImageLayoutPropertyPage::OnInitDialog()
{
    ApplyRotationRule();
    ApplyFitRules();
}

void CPDFSettingsImageLayoutPropertyPage::ApplyRotationRule()
{
    m_rotation->setEnabled(m_rotationOption[1]->isChecked());
}

// The custom field is left out of the list given to Enable because it depends on two choices, the
// third radio and the "Custom" entry; ApplyResolutionRule settles it at the end.
void CPDFSettingsImageLayoutPropertyPage::ApplyFitRules()
{
    m_scalingAuto->setEnabled(m_fitOption[0]->isChecked());
    m_withoutScaling->setEnabled(m_fitOption[1]->isChecked());
    const bool factor = m_fitOption[2]->isChecked();
    Enable({m_factor, m_factorSpin, m_resolution}, factor);
    ApplyResolutionRule();
}

// Opens the custom field only when the scaling factor is chosen and the resolution is "Custom".
// With the third radio checked, picking "Custom" gives index 14 and enables it, while "300 dpi"
// gives 8 and greys it.
void CPDFSettingsImageLayoutPropertyPage::ApplyResolutionRule()
{
    // The early return also leaves the working resolution index as it was, so a greyed drop-down
    // changes nothing here.
    if (!m_fitOption[2]->isChecked()) {
        m_custom->setEnabled(false);
        return;
    }
    // Copied by hand because the drop-down has just changed and the working value may still hold
    // the earlier index, on which the next line would decide wrongly.
    m_working.ImageFitIntoPDFPage_DPISettings_ComboIndex = m_resolution->currentIndex();
    m_custom->setEnabled(m_working.ImageFitIntoPDFPage_DPISettings_ComboIndex == kCustomResolution);
}
