/*
 * Offers three ways to name the TIFF pages to convert and a choice between one PDF per page and
 * one per TIFF, then hands the typed page list to callers as parsed records. Editing goes through
 * m_working, while the GetParsed methods read m_committed, so they do not see changes still
 * pending in the sheet. ApplyRangeRule depends on this page's radios alone. ApplyModeRule also
 * depends on the build mode shown by the General page, so it runs when the sheet opens and again
 * whenever this page becomes active.
 */
#include "settings/CPDFSettingsMultipageTIFFImagePropertyPage.h"

#include "controls/edits/CPageNumberEdit.h"
#include "engine/settings/CPageNumberListParser.h"
#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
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

// The pointer is only kept, not owned. It may be null, in which case ApplyModeRule leaves both
// convert modes open.
CPDFSettingsMultipageTIFFImagePropertyPage::CPDFSettingsMultipageTIFFImagePropertyPage(
    CPDFSettingsGeneralPropertyPage* general)
    : TPDFSettingsPropertyPage(PDFSettingsPage::MultipageTIFF, QStringLiteral("TIFF Options"))
    , m_general(general)
{
}

// Parses the text anew on each call and keeps no result, so a caller needing both the records and
// their count does better to take the vector once.
std::vector<PageRangeRecord> CPDFSettingsMultipageTIFFImagePropertyPage::GetParsedTIFFPageNumbers() const
{
    return CPageNumberListParser::Parse(m_committed.TIFFImageConvert_PageNumber);
}

// Counts the records the parser returns, which need not equal the number of pages they cover.
int CPDFSettingsMultipageTIFFImagePropertyPage::GetParsedTIFFPageNumberCount() const
{
    return int(GetParsedTIFFPageNumbers().size());
}

void CPDFSettingsMultipageTIFFImagePropertyPage::BuildControls(QWidget* window)
{
    QGridLayout* range = nullptr;
    QGroupBox* rangeBox = Group(QStringLiteral("Convert Range Options"), range);
    // Positions matter: ApplyRangeRule ties [0], [1] and [2] to their own fields, and CheckValues
    // knows the typed list as option 2.
    m_rangeOption =
        Radios({QStringLiteral("Convert TIFF image pages from:"), QStringLiteral("Convert TIFF image page range:"),
                QStringLiteral("Convert TIFF image page numbers:")});
    m_start = NumberField(QStringLiteral("TIFFImageConvert_PageFrom_StartPage"));
    m_end = NumberField(QStringLiteral("TIFFImageConvert_PageFrom_EndPage"));
    m_startSpin = new CSpinArrows;
    m_endSpin = new CSpinArrows;
    m_preset =
        DropDown(QStringLiteral("TIFFImageConvert_PageRange"),
                 {QStringLiteral("Convert all pages to PDF"), QStringLiteral("Only convert the first page to PDF"),
                  QStringLiteral("Only convert the last page to PDF"), QStringLiteral("Convert odd pages to PDF"),
                  QStringLiteral("Convert even pages to PDF")});
    m_pageNumbers = new CPageNumberEdit;
    m_pageNumbers->setObjectName(QStringLiteral("TIFFImageConvert_PageNumber"));
    auto* fromTo = new QHBoxLayout;
    fromTo->addWidget(m_start);
    fromTo->addWidget(m_startSpin);
    fromTo->addWidget(new QLabel(QStringLiteral("to")));
    fromTo->addWidget(m_end);
    fromTo->addWidget(m_endSpin);
    fromTo->addStretch(1);
    range->addWidget(m_rangeOption[0], 0, 0);
    range->addLayout(fromTo, 0, 1);
    range->addWidget(m_rangeOption[1], 1, 0);
    range->addWidget(m_preset, 1, 1, Qt::AlignLeft);
    range->addWidget(m_rangeOption[2], 2, 0);
    range->addWidget(m_pageNumbers, 2, 1);
    auto* help =
        new QLabel(QStringLiteral("(Enter TIFF image page numbers you want to convert here, separate with comma, \n"
                                  "such as: 1, 3, 6-20, 8-2, -18, 6-)"));
    range->addWidget(help, 3, 0, 1, 2);
    range->setColumnStretch(1, 1);

    QGridLayout* mode = nullptr;
    QGroupBox* modeBox = Group(QStringLiteral("Convert Mode (Only Available in \"One to One\" Building Mode)"), mode);
    // Position 1, all pages to one PDF, is the value ApplyModeRule forces under "All to One".
    m_modeOption = Radios(
        {QStringLiteral("Convert one page of TIFF image to one PDF file (\"One TIFF page to One PDF File\")"),
         QStringLiteral("Convert all pages of TIFF image to one PDF file (\"All TIFF pages to One PDF File\")")});
    mode->addWidget(m_modeOption[0], 0, 0);
    mode->addWidget(m_modeOption[1], 1, 0);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(rangeBox);
    layout->addWidget(modeBox);
    layout->addStretch(1);
    // The long mode choices fit the sheet's width without the page's side margins.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, margins.top(), 0, margins.bottom());

    for (QAbstractButton* radio : m_rangeOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyRangeRule(); });
    // Each arrow pair steps the member that DoDataExchange pairs with the number field beside it.
    m_startSpin->SetStepHandler([this](int step) { SpinStep(m_working.TIFFImageConvert_PageFrom_StartPage, step, 1); });
    m_endSpin->SetStepHandler([this](int step) { SpinStep(m_working.TIFFImageConvert_PageFrom_EndPage, step, 1); });
}

void CPDFSettingsMultipageTIFFImagePropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Radio(m_rangeOption, m_working.TIFFConvertRangeOptions);
    exchange.Integer(m_start, m_working.TIFFImageConvert_PageFrom_StartPage, 1, 65535);
    exchange.Integer(m_end, m_working.TIFFImageConvert_PageFrom_EndPage, 1, 65535);
    exchange.ComboIndex(m_preset, m_working.TIFFImageConvert_PageRange_ComboIndex);
    // The text is carried over as typed; whether it names any pages is settled in CheckValues.
    exchange.Text(m_pageNumbers, m_working.TIFFImageConvert_PageNumber);
    exchange.Radio(m_modeOption, m_working.TIFFConvertModeOptions);
}

void CPDFSettingsMultipageTIFFImagePropertyPage::OnInitDialog()
{
    ApplyRangeRule();
    ApplyModeRule();
}

// The build mode may have been changed on the General page since this page was last shown, so the
// rule is applied again.
void CPDFSettingsMultipageTIFFImagePropertyPage::OnSetActive()
{
    ApplyModeRule();
}

// Just the fields of the checked radio are enabled; the others keep their contents while greyed.
void CPDFSettingsMultipageTIFFImagePropertyPage::ApplyRangeRule()
{
    Enable({m_start, m_end, m_startSpin, m_endSpin}, m_rangeOption[0]->isChecked());
    m_preset->setEnabled(m_rangeOption[1]->isChecked());
    m_pageNumbers->setEnabled(m_rangeOption[2]->isChecked());
}

void CPDFSettingsMultipageTIFFImagePropertyPage::ApplyModeRule()
{
    // "All to One" puts every page of every source in one file.
    if (m_general && m_general->GetCurrentBuildMode() == AllToOne) {
        // Sets the working value first and then has the controls refreshed from it, so the second
        // radio is shown as checked before the first is greyed. In the other order the greyed
        // radio could stay checked.
        m_working.TIFFConvertModeOptions = 1;
        UpdateData(false);
        m_modeOption[0]->setEnabled(false);
    } else {
        // Going back to "One to One" only frees the first choice; a mode forced to 1 earlier stays
        // 1 until the user picks again.
        m_modeOption[0]->setEnabled(true);
    }
    m_modeOption[1]->setEnabled(true);
}

// Option 2 needs a text that yields at least one record. With option 0 or 1 the first test already
// succeeds and the text is not parsed, so a leftover such as "abc" does not block OK.
bool CPDFSettingsMultipageTIFFImagePropertyPage::CheckValues()
{
    if (m_working.TIFFConvertRangeOptions != 2
        || !CPageNumberListParser::Parse(m_working.TIFFImageConvert_PageNumber).empty())
        return true;
    return Fail(QStringLiteral("Tiff page numbers you want to convert is invalid, please enter again."),
                QStringLiteral("TIFF Image Options"), MessageIcon::Warning);
}
