/*
 * Edits a text or image watermark, with one content field serving both types and a separate box of
 * options for each. Values travel two ways: plain combos and rotations go through DoDataExchange,
 * while the content, links, font and colour are moved by OnInitDialog, ReadFields and
 * CommitWorking. The selected type steers the page, since it decides which controls are enabled
 * and which stored text the content field shows or fills. CheckValues and PathsToLookAt call
 * ReadFields first, so they judge what is on screen. CommitWorking copies the working values to
 * the committed ones and saves the three histories.
 */
#include "settings/CPDFSettingsPDFWatermarksPropertyPage.h"

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/combos/CHistoryComboWithToolTip.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CPDFSettingsStampControls.h"
#include "settings/CSpinArrows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CPDFSettingsControls;
using namespace CPDFSettingsStampControls;

namespace {

CHistoryComboWithToolTip* historyCombo(const QString& objectName)
{
    auto* combo = new CHistoryComboWithToolTip(true);
    combo->setObjectName(objectName);
    // Sizes the combo by its minimum contents length instead of its longest entry, so a long path
    // or link in the history can't widen the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QHBoxLayout* rotationRow(QLineEdit* edit, CSpinArrows* spin)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(spin);
    row->addStretch(1);
    return row;
}

// Labels go in column 0 and controls in column 1. The label text is read as Latin-1, so other
// characters would come out wrong.
void addRow(QGridLayout* grid, int row, const char* label, QWidget* control)
{
    grid->addWidget(new QLabel(QLatin1String(label)), row, 0);
    grid->addWidget(control, row, 1);
}

// Joins the fixed prefix and the list's name with an underscore: "WatermarkContentMRU" gives
// "Watermarks_WatermarkContentMRU". Loading goes by this string, so a changed name asks for a
// different history.
QString historyPrefix(const char* name)
{
    return QLatin1String(CPDFSettingsPDFWatermarksPropertyPage::kHistoryPrefix) + QLatin1Char('_')
           + QLatin1String(name);
}

} // namespace

CPDFSettingsPDFWatermarksPropertyPage::CPDFSettingsPDFWatermarksPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::Watermarks, QStringLiteral("Watermarks"))
{
}

QWidget* CPDFSettingsPDFWatermarksPropertyPage::BuildTypeAndPosition()
{
    // Index 1 must remain the image entry: ApplyTypeRules, ReadFields, PathsToLookAt and
    // CheckValues compare the type with 1.
    m_type = DropDown(QStringLiteral("WatermarkType"),
                      {QStringLiteral("Text watermark"), QStringLiteral("Image watermark")});
    m_content = historyCombo(QStringLiteral("WatermarkContent"));
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("WatermarkBrowse"));
    // The button is held to the width of its three dots plus 16 pixels, which leaves the rest of
    // the row to the content field.
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    m_horizontal = DropDown(QStringLiteral("WatermarkHorizontalPosition"),
                            {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    m_vertical = DropDown(QStringLiteral("WatermarkVerticalPosition"),
                          {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});

    QGridLayout* content = nullptr;
    // The doubled ampersand shows as a single one; alone it would be taken as a shortcut marker in
    // a group box title.
    QGroupBox* contentBox = Group(QStringLiteral("Watermark Type && Content"), content);
    addRow(content, 0, "Type:", m_type);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(m_content, 1);
    contentRow->addWidget(m_browse);
    content->addWidget(new QLabel(QStringLiteral("Content:")), 1, 0);
    content->addLayout(contentRow, 1, 1);
    content->setColumnStretch(1, 1);

    QGridLayout* position = nullptr;
    QGroupBox* positionBox = Group(QStringLiteral("Watermark Position"), position);
    addRow(position, 0, "Horizontal:", m_horizontal);
    addRow(position, 1, "Vertical:", m_vertical);

    auto* top = new QWidget;
    auto* row = new QHBoxLayout(top);
    // Without its own margins the wrapper lines up with the option boxes placed below it.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(contentBox, 2);
    row->addWidget(positionBox, 1);
    return top;
}

QWidget* CPDFSettingsPDFWatermarksPropertyPage::BuildTextOptions()
{
    m_effect = DropDown(QStringLiteral("TextWatermarkEffect"),
                        {QStringLiteral("Normal text"), QStringLiteral("Underline text"),
                         QStringLiteral("Overline text"), QStringLiteral("Strikeout text")});
    m_textLink = historyCombo(QStringLiteral("TextWatermarkWebLink"));
    m_textRotation = NumberField(QStringLiteral("TextWatermarkRotationDegree"));
    m_textSpin = new CSpinArrows;
    m_font = new CTrueTypeFontCombo;
    m_font->setObjectName(QStringLiteral("TextWatermarkFont"));
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_color = new CColorPicker;
    m_color->setObjectName(QStringLiteral("TextWatermarkColor"));
    m_renderMode = DropDown(QStringLiteral("TextWatermarkRenderMode"),
                            {QStringLiteral("Fill text"), QStringLiteral("Outline text"),
                             QStringLiteral("Fill and outline text"), QStringLiteral("Hide text")});
    QGridLayout* grid = nullptr;
    QGroupBox* box = Group(QStringLiteral("Text Watermark Options"), grid);
    addRow(grid, 0, "Effect:", m_effect);
    addRow(grid, 1, "Web Link:", m_textLink);
    grid->addWidget(new QLabel(QStringLiteral("Rotation:")), 2, 0);
    grid->addLayout(rotationRow(m_textRotation, m_textSpin), 2, 1);
    addRow(grid, 3, "Text Font:", m_font);
    addRow(grid, 4, "Text Color:", m_color);
    addRow(grid, 5, "Render Mode:", m_renderMode);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* CPDFSettingsPDFWatermarksPropertyPage::BuildImageOptions()
{
    m_fitOption = DropDown(QStringLiteral("ImageWatermarkFitOptions"),
                           {QStringLiteral("Fit image into the watermark area while preserving aspect ratio"),
                            QStringLiteral("Stretch image to the watermark area in horizontal and vertical direction"),
                            QStringLiteral("Stretch image to the watermark area in horizontal or vertical direction"),
                            QStringLiteral("Only position the image without scaling and clipping"),
                            QStringLiteral("Place image and clipping it if the image exceeds the watermark area")});
    // These entries are whole sentences; sized to its contents, the combo would push the two
    // option boxes out of balance.
    m_fitOption->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_imageLink = historyCombo(QStringLiteral("ImageWatermarkWebLink"));
    m_imageRotation = NumberField(QStringLiteral("ImageWatermarkRotationDegree"));
    m_imageSpin = new CSpinArrows;
    QGridLayout* grid = nullptr;
    QGroupBox* box = Group(QStringLiteral("Image Watermark Options"), grid);
    addRow(grid, 0, "Fit Option:", m_fitOption);
    addRow(grid, 1, "Web Link:", m_imageLink);
    grid->addWidget(new QLabel(QStringLiteral("Rotation:")), 2, 0);
    grid->addLayout(rotationRow(m_imageRotation, m_imageSpin), 2, 1);
    grid->setColumnStretch(1, 1);
    // Row 3 is empty and takes up the spare height. This box has three rows next to the six of the
    // text box, and its controls would otherwise be spread apart.
    grid->setRowStretch(3, 1);
    return box;
}

void CPDFSettingsPDFWatermarksPropertyPage::BuildControls(QWidget* window)
{
    auto* options = new QHBoxLayout;
    options->addWidget(BuildTextOptions(), 1);
    options->addWidget(BuildImageOptions(), 1);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(BuildTypeAndPosition());
    layout->addLayout(options);
    layout->addStretch(1);

    // The handlers are attached last because they need the widgets made by all three Build methods
    // above.
    QObject::connect(m_type, &QComboBox::activated, window, [this] { ApplyTypeRules(); });
    QObject::connect(m_browse, &QPushButton::clicked, window, [this] { OnBrowse(); });
    // The arrows work on the stored rotation, not on the text of the field as the page options'
    // OnSpin does.
    m_textSpin->SetStepHandler([this](int step) { SpinStep(m_working.TextWatermarkRotationDegree, step, 0); });
    m_imageSpin->SetStepHandler([this](int step) { SpinStep(m_working.ImageWatermarkRotationDegree, step, 0); });
}

// Content, links, font and colour are left out here. A new control must be added either to this
// list or to the methods that load and read those four, or its value is never stored.
void CPDFSettingsPDFWatermarksPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.ComboIndex(m_type, m_working.WatermarkType);
    exchange.ComboIndex(m_horizontal, m_working.WatermarkHorizontalPosition);
    exchange.ComboIndex(m_vertical, m_working.WatermarkVerticalPosition);
    exchange.ComboIndex(m_effect, m_working.TextWatermarkEffect);
    exchange.Integer(m_textRotation, m_working.TextWatermarkRotationDegree, 0, 360);
    exchange.ComboIndex(m_renderMode, m_working.TextWatermarkRenderMode);
    exchange.ComboIndex(m_fitOption, m_working.ImageWatermarkFitOptions);
    exchange.Integer(m_imageRotation, m_working.ImageWatermarkRotationDegree, 0, 360);
}

void CPDFSettingsPDFWatermarksPropertyPage::OnInitDialog()
{
    const QString section = QLatin1String(kHistorySection);
    m_content->LoadHistory(section, historyPrefix("WatermarkContentMRU"));
    m_textLink->LoadHistory(section, historyPrefix("TextWatermarkWebLinkMRU"));
    m_imageLink->LoadHistory(section, historyPrefix("ImageWatermarkWebLinkMRU"));
    // The lists are loaded and sorted before ApplyTypeRules sets the content text, so the stored
    // value has the last word in the edit field.
    for (CHistoryComboWithToolTip* history : {m_content, m_textLink, m_imageLink})
        SortHistory(history);
    ApplyTypeRules();
    m_color->SetColor(CColorPicker::MakeColor(m_committed.TextWatermarkColor_R, m_committed.TextWatermarkColor_G,
                                              m_committed.TextWatermarkColor_B));
    FillFontCombo(m_font, m_committed.TextWatermarkFontName, m_committed.TextWatermarkFontIndex);
}

// Switches between the two option sets by disabling, not hiding, so both boxes stay visible. With
// index 1 the browse button and the four image controls are on and the seven text controls off;
// with index 0 it is the reverse. The content field then gets the stored text of the type now
// selected.
void CPDFSettingsPDFWatermarksPropertyPage::ApplyTypeRules()
{
    m_working.WatermarkType = m_type->currentIndex();
    const bool image = m_working.WatermarkType == 1;
    m_browse->setEnabled(image);
    Enable({m_effect, m_textLink, m_color, m_textRotation, m_textSpin, m_font, m_renderMode}, !image);
    Enable({m_fitOption, m_imageLink, m_imageRotation, m_imageSpin}, image);
    m_content->setEditText(image ? m_working.ImageWatermarkContent : m_working.TextWatermarkContent);
}

void CPDFSettingsPDFWatermarksPropertyPage::OnBrowse()
{
    QString path;
    if (ChooseImageFile(GetPageWindow(), Sheet(), path)) {
        // The path is stored as well as shown, so ApplyTypeRules can put it back after a switch to
        // text and back again.
        m_working.ImageWatermarkContent = path;
        m_content->setEditText(path);
    } else {
        m_working.ImageWatermarkContent.clear();
    }
}

void CPDFSettingsPDFWatermarksPropertyPage::ReadFields()
{
    // The type must be read first because it picks the target of the content text. With type 0 and
    // "Draft" in the field, the text value becomes "Draft" and the image path keeps its earlier
    // value.
    m_working.WatermarkType = m_type->currentIndex();
    (m_working.WatermarkType == 1 ? m_working.ImageWatermarkContent : m_working.TextWatermarkContent) =
        m_content->currentText();
    m_working.TextWatermarkWebLink = m_textLink->currentText();
    m_working.ImageWatermarkWebLink = m_imageLink->currentText();
}

QStringList CPDFSettingsPDFWatermarksPropertyPage::PathsToLookAt()
{
    ReadFields();
    // For an image the list has one entry even if the field is empty; for a text watermark the
    // list itself is empty.
    return m_working.WatermarkType == 1 ? QStringList{m_working.ImageWatermarkContent} : QStringList();
}

bool CPDFSettingsPDFWatermarksPropertyPage::CheckValues()
{
    ReadFields();
    // A text watermark passes without any check, even an empty one.
    if (m_working.WatermarkType != 1)
        return true;
    const QString problem =
        ImageFileProblem(m_working.ImageWatermarkContent, PathFacts(m_working.ImageWatermarkContent),
                         QStringLiteral("Destination image file for watermark does not exist."));
    // An empty problem string means the file is acceptable. Fail is reached just when there is a
    // problem, and its result becomes the answer.
    return problem.isEmpty() || Fail(problem, QStringLiteral("Watermarks"), MessageIcon::Warning);
}

void CPDFSettingsPDFWatermarksPropertyPage::CommitWorking()
{
    // Font and colour are not part of ReadFields, so they must be fetched before the copy below;
    // taken later, they would be missing from the committed values. Content and links are expected
    // to be in the working values already, put there by ReadFields.
    TakeFont(m_font, m_working.TextWatermarkFontIndex, m_working.TextWatermarkFontName);
    TakeColor(m_color, m_working.TextWatermarkColor_R, m_working.TextWatermarkColor_G, m_working.TextWatermarkColor_B);
    m_committed = m_working;
    for (CHistoryComboWithToolTip* history : {m_content, m_textLink, m_imageLink})
        history->SaveHistory(true);
}
