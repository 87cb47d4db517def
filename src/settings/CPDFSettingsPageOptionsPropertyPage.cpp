/*
 * Edits page size, margins and pages per sheet, previews the size, and checks that the numbers fit
 * together. Lengths are kept in the unit the user picked, and the unit in the working values tells
 * what the field texts mean; OnUnitsChanged relies on this to convert from the old unit to the new
 * one. Handlers refresh the preview and enabled states from the live controls, while the checks
 * use the working values, so the exchange must have run before CheckValues. The automatic size,
 * standard entry 0, has no dimensions, and so the layout controls and the margin, cropping and
 * cell checks are skipped for it.
 */
#include "settings/CPDFSettingsPageOptionsPropertyPage.h"

#include "engine/compose/CCellLayout.h"
#include "engine/compose/CPageGeometry.h"
#include "settings/CLocaleNumbers.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CSpinArrows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("PDF Page Options");
constexpr double kMaxFieldLength = 5080;
// The smallest cell side accepted by CheckImagesPerPageFit, just under 2 mm, since 5.6 x 0.3528 is
// about 1.98.
constexpr float kMinCellPoints = 5.6f;

// Factors from one unit (row) to another (column): mm, points, inches.
constexpr double kUnitFactors[3][3] = {
    {1, 2.8346457, 0.03937008},
    {0.35277778, 1, 0.013888889},
    {25.4, 72, 1},
};

// Entries 12 and 14 get their own names in the preview; the combo box still lists them under the
// names in the size table.
QString previewName(int index)
{
    if (index == 12)
        return QStringLiteral("11\"x17\"");
    if (index == 14)
        return QStringLiteral("Executive");
    return QLatin1String(CPageGeometry::GetStandardPageSize(index).Name);
}

QString sizeText(const QString& name, float width, float height, int unit)
{
    // The three-argument form of arg replaces all places in one pass, so a percent sign in the
    // name can't be mistaken for a place marker.
    return QStringLiteral("%1: %2 x %3")
        .arg(name, CPDFSettingsPageOptionsPropertyPage::FormatLength(width, unit),
             CPDFSettingsPageOptionsPropertyPage::FormatLength(height, unit));
}

// Turns millimetres or inches into points: 25.4 mm and 1 inch both give 72. A value in points, or
// with an unknown unit, comes back unchanged.
float toPoints(float value, int unit)
{
    if (unit == Millimeters)
        return float(value * 72 / 25.4);
    return unit == Inches ? value * 72 : value;
}

QLineEdit* lengthField(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

CPDFSettingsPageOptionsPropertyPage::CPDFSettingsPageOptionsPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::PageOptions, QStringLiteral("Page Options"))
{
}

QString CPDFSettingsPageOptionsPropertyPage::FormatLength(float value, int unit)
{
    // An inch is a coarse unit, so it gets three decimals and the others one. The smallest size
    // allowed in inches, 0.079, would show as 0.1 with a single decimal.
    return CLocaleNumbers::FormatFixed(double(value), unit == Inches ? 3 : 1);
}

QString CPDFSettingsPageOptionsPropertyPage::GetStandardPageSize(int index, int unit, float& width, float& height)
{
    // Index 0 stands for the automatic size, and an index outside the table, such as -1 from a
    // combo without a selection, is treated the same. The zero width and height tell the caller
    // that there is nothing to measure against.
    if (index <= 0 || index >= CPageGeometry::kStandardSizeCount) {
        width = height = 0;
        return QStringLiteral("Adjust to image size automatically");
    }
    const CPageGeometry::StandardPageSize& size = CPageGeometry::GetStandardPageSize(index);
    width = size.Width;
    height = size.Height;
    // The table holds points, so the copies are converted in place: 612 x 792 becomes 8.5 x 11 in
    // inches. The table entry itself is not touched.
    ConvertPageUnits(Points, unit, {&width, &height});
    return sizeText(previewName(index), width, height, unit);
}

// Converts any number of values in place through their pointers. Equal units or a unit outside 0
// to 2 leave them as they are, which also keeps the table lookup within its bounds. For example,
// 210 from unit 0 to unit 2 is multiplied by 0.03937008 and gives about 8.268.
void CPDFSettingsPageOptionsPropertyPage::ConvertPageUnits(int from, int to, QList<float*> values)
{
    if (from == to || from < 0 || from > 2 || to < 0 || to > 2)
        return;
    for (float* value : values)
        *value = float(*value * kUnitFactors[from][to]);
}

void CPDFSettingsPageOptionsPropertyPage::BuildControls(QWidget* window)
{
    auto* sizeBox = new QGroupBox(QStringLiteral("Page Size"));
    auto* size = new QGridLayout(sizeBox);
    // The order carries meaning: position 0 is tested as the standard choice, and the stored
    // option 1 means custom.
    m_sizeOption = {new QRadioButton(QStringLiteral("Standard:")), new QRadioButton(QStringLiteral("Custom"))};
    m_standard = new QComboBox;
    m_standard->setObjectName(QStringLiteral("PageSizeStandard"));
    // The combo index doubles as the index into the size table, so entries must be added in table
    // order and without gaps.
    for (int i = 0; i < CPageGeometry::kStandardSizeCount; ++i)
        m_standard->addItem(QLatin1String(CPageGeometry::GetStandardPageSize(i).Name));
    m_width = lengthField(QStringLiteral("PageSizeCustomWidth"));
    m_height = lengthField(QStringLiteral("PageSizeCustomHeight"));
    m_units = new QComboBox;
    m_units->setObjectName(QStringLiteral("PageSizeUnits"));
    // These positions are used directly as unit numbers and as rows and columns of the factor
    // table, so the three orders must agree.
    m_units->addItems({QStringLiteral("Millimeters"), QStringLiteral("Points"), QStringLiteral("Inches")});
    m_sizeSpins = {new CSpinArrows, new CSpinArrows};
    size->addWidget(m_sizeOption[0], 0, 0);
    size->addWidget(m_standard, 0, 1, 1, 4);
    size->addWidget(m_sizeOption[1], 1, 0);
    size->addWidget(new QLabel(QStringLiteral("Width:")), 2, 0, Qt::AlignRight);
    size->addWidget(m_width, 2, 1);
    size->addWidget(m_sizeSpins[0], 2, 2);
    size->addWidget(new QLabel(QStringLiteral("Height:")), 3, 0, Qt::AlignRight);
    size->addWidget(m_height, 3, 1);
    size->addWidget(m_sizeSpins[1], 3, 2);
    size->addWidget(new QLabel(QStringLiteral("Units:")), 4, 0, Qt::AlignRight);
    size->addWidget(m_units, 4, 1, 1, 2);
    size->setColumnStretch(4, 1);

    auto* previewBox = new QGroupBox(QStringLiteral("Page Size Preview"));
    auto* preview = new QVBoxLayout(previewBox);
    preview->addWidget(new QLabel(QStringLiteral("Page Size (Width x Height)")));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("PageSizePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    preview->addWidget(m_preview);

    auto* marginBox = new QGroupBox(QStringLiteral("Page Margin"));
    auto* margins = new QGridLayout(marginBox);
    m_top = lengthField(QStringLiteral("PageSizeMarginTop"));
    m_left = lengthField(QStringLiteral("PageSizeMarginLeft"));
    m_bottom = lengthField(QStringLiteral("PageSizeMarginBottom"));
    m_right = lengthField(QStringLiteral("PageSizeMarginRight"));
    const QList<QPair<QString, QLineEdit*>> marginFields = {{QStringLiteral("Top:"), m_top},
                                                            {QStringLiteral("Left:"), m_left},
                                                            {QStringLiteral("Bottom:"), m_bottom},
                                                            {QStringLiteral("Right:"), m_right}};
    // The spins are appended one by one, so the list is emptied first; if the controls were built
    // a second time, it would otherwise still hold the earlier pointers.
    m_marginSpins.clear();
    for (int i = 0; i < marginFields.size(); ++i) {
        auto* spin = new CSpinArrows;
        m_marginSpins.append(spin);
        // Each margin takes three columns for label, field and arrows, two margins to a row. Index
        // 3, "Right:", lands in row 1, columns 3 to 5.
        margins->addWidget(new QLabel(marginFields[i].first), i / 2, (i % 2) * 3, Qt::AlignRight);
        margins->addWidget(marginFields[i].second, i / 2, (i % 2) * 3 + 1);
        margins->addWidget(spin, i / 2, (i % 2) * 3 + 2);
        QLineEdit* field = marginFields[i].second;
        // The field pointer is captured by value, so each handler keeps its own field after the
        // loop moves on. The last argument, false, lets a margin go down to zero.
        spin->SetStepHandler([this, field](int step) { OnSpin(field, step, false); });
    }

    auto* sheetBox = new QGroupBox(QStringLiteral("Pages per Sheet (for \"All to One Mode\")"));
    auto* sheet = new QFormLayout(sheetBox);
    m_images = new QComboBox;
    m_images->setObjectName(QStringLiteral("ImagesPerPageImages"));
    m_images->addItem(QStringLiteral("1 page"));
    // Up to 10 pages the count is the index plus one, but index 10 means 16 pages and index 11
    // means 32. Code that reads the choice must not take it for a count.
    for (const int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 32})
        m_images->addItem(QStringLiteral("%1 pages").arg(n));
    m_orders = new QComboBox;
    m_orders->setObjectName(QStringLiteral("ImagesPerPageOrders"));
    m_orders->addItems({QStringLiteral("Across from top left"), QStringLiteral("Across from top right"),
                        QStringLiteral("Across from bottom left"), QStringLiteral("Across from bottom right"),
                        QStringLiteral("Up from left"), QStringLiteral("Up from right"),
                        QStringLiteral("Down from left"), QStringLiteral("Down from right")});
    sheet->addRow(QStringLiteral("Pages:"), m_images);
    sheet->addRow(QStringLiteral("Orders:"), m_orders);

    auto* layout = new QGridLayout(window);
    layout->addWidget(sizeBox, 0, 0);
    layout->addWidget(previewBox, 0, 1);
    layout->addWidget(marginBox, 1, 0);
    layout->addWidget(sheetBox, 1, 1);
    layout->setRowStretch(2, 1);

    // Both radios share one handler, which works out the state from the first radio and so doesn't
    // need to know which one was clicked.
    for (QAbstractButton* radio : m_sizeOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] {
            UpdatePageSizePreview();
            UpdatePageSizeControls();
        });
    QObject::connect(m_standard, &QComboBox::activated, window, [this] {
        UpdatePageSizePreview();
        m_working.PageSizeStandard_ComboIndex = m_standard->currentIndex();
        // Moving to or from entry 0 changes whether margins, units and sheet options apply, so
        // their state is renewed after each choice.
        EnableLayoutControls(m_working.PageSizeStandard_ComboIndex);
    });
    QObject::connect(m_units, &QComboBox::activated, window, [this] { OnUnitsChanged(); });
    m_sizeSpins[0]->SetStepHandler([this](int step) { OnSpin(m_width, step, true); });
    m_sizeSpins[1]->SetStepHandler([this](int step) { OnSpin(m_height, step, true); });
}

// The crop box values have no field on this page and are missing here on purpose of layout alone:
// they still take part in unit changes and in CheckValues.
void CPDFSettingsPageOptionsPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    PageOptionsValues& w = m_working;
    exchange.Radio(m_sizeOption, w.PageSizeOptions);
    exchange.ComboIndex(m_standard, w.PageSizeStandard_ComboIndex);
    exchange.Length(m_width, w.PageSizeCustomWidth, 0, kMaxFieldLength);
    exchange.Length(m_height, w.PageSizeCustomHeight, 0, kMaxFieldLength);
    exchange.ComboIndex(m_units, w.PageSizeUnits_ComboIndex);
    exchange.Length(m_top, w.PageSizeMarginTop, 0, kMaxFieldLength);
    exchange.Length(m_left, w.PageSizeMarginLeft, 0, kMaxFieldLength);
    exchange.Length(m_bottom, w.PageSizeMarginBottom, 0, kMaxFieldLength);
    exchange.Length(m_right, w.PageSizeMarginRight, 0, kMaxFieldLength);
    exchange.ComboIndex(m_images, w.ImagesPerPageImages_ComboIndex);
    exchange.ComboIndex(m_orders, w.ImagesPerPageOrders_ComboIndex);
}

void CPDFSettingsPageOptionsPropertyPage::OnInitDialog()
{
    EnableLayoutControls(m_working.PageSizeStandard_ComboIndex);
    UpdatePageSizeControls();
    UpdatePageSizePreview();
}

// The standard index and the unit come from the working values, while a custom size is parsed from
// the field texts as they stand. UpdatePageSizePreview therefore stores the first two before it
// calls this. Width and height are handed back in the selected unit.
QString CPDFSettingsPageOptionsPropertyPage::PreviewText(float& width, float& height) const
{
    const int unit = m_working.PageSizeUnits_ComboIndex;
    if (m_sizeOption[0]->isChecked())
        return GetStandardPageSize(m_working.PageSizeStandard_ComboIndex, unit, width, height);
    width = float(CLocaleNumbers::ParseLeading(m_width->text()));
    height = float(CLocaleNumbers::ParseLeading(m_height->text()));
    return sizeText(QStringLiteral("Custom Size"), width, height, unit);
}

void CPDFSettingsPageOptionsPropertyPage::UpdatePageSizePreview()
{
    // The index is taken over just when the standard radio is on; with a custom size the stored
    // choice is left alone here.
    if (m_sizeOption[0]->isChecked())
        m_working.PageSizeStandard_ComboIndex = m_standard->currentIndex();
    m_working.PageSizeUnits_ComboIndex = m_units->currentIndex();
    float width = 0;
    float height = 0;
    m_preview->setText(PreviewText(width, height));
}

void CPDFSettingsPageOptionsPropertyPage::EnableLayoutControls(int standardIndex)
{
    // The controls go off for one combination, the standard option with entry 0. With a custom
    // size they stay on even if the standard combo still rests at 0.
    const bool enabled = !(m_sizeOption[0]->isChecked() && standardIndex == 0);
    // The casts are needed because a braced list in a range-based for must have one element type,
    // and these are line edits and combo boxes.
    for (QWidget* w : {static_cast<QWidget*>(m_top), static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_bottom),
                       static_cast<QWidget*>(m_right), static_cast<QWidget*>(m_units), static_cast<QWidget*>(m_images),
                       static_cast<QWidget*>(m_orders)})
        w->setEnabled(enabled);
    for (CSpinArrows* spin : m_marginSpins)
        spin->setEnabled(enabled);
}

// Exactly one of the two groups is usable: the standard combo, or the custom fields with their
// arrows. The layout controls are renewed at the end because they depend on the same radio.
void CPDFSettingsPageOptionsPropertyPage::UpdatePageSizeControls()
{
    const bool standard = m_sizeOption[0]->isChecked();
    m_standard->setEnabled(standard);
    for (QWidget* w : {static_cast<QWidget*>(m_width), static_cast<QWidget*>(m_height),
                       static_cast<QWidget*>(m_sizeSpins[0]), static_cast<QWidget*>(m_sizeSpins[1])})
        w->setEnabled(!standard);
    m_working.PageSizeStandard_ComboIndex = m_standard->currentIndex();
    EnableLayoutControls(m_working.PageSizeStandard_ComboIndex);
}

void CPDFSettingsPageOptionsPropertyPage::OnUnitsChanged()
{
    // The old unit must be saved before the working value is overwritten further down; otherwise
    // both units would be equal and nothing would be converted.
    const int previous = m_working.PageSizeUnits_ComboIndex;
    QList<QLineEdit*> fields = {m_width, m_height, m_top, m_left, m_bottom, m_right};
    float values[6];
    for (int i = 0; i < fields.size(); ++i)
        values[i] = float(CLocaleNumbers::ParseLeading(fields[i]->text()));
    const int unit = m_units->currentIndex();
    m_working.PageSizeUnits_ComboIndex = unit;
    PageOptionsValues& w = m_working;
    // The crop box is converted along with the six fields because CheckEdges later compares it
    // with a page size in the new unit. A field showing 25.4 in millimetres reads 1.000 in inches
    // afterwards.
    ConvertPageUnits(previous, unit,
                     {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &w.PageCropBoxTop,
                      &w.PageCropBoxLeft, &w.PageCropBoxBottom, &w.PageCropBoxRight});
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(FormatLength(values[i], unit));
    // The preview has to come last, since for a custom size it parses the width and height texts
    // just written.
    UpdatePageSizePreview();
}

// Just the sign of the step counts, and the change is one whole unit whatever the unit is. A size
// must stay above zero and a margin may reach it: from 1.0 a step down leaves a size at 1.0 but
// takes a margin to 0.0. From 0.5 neither moves.
void CPDFSettingsPageOptionsPropertyPage::OnSpin(QLineEdit* field, int step, bool isSize)
{
    float value = float(CLocaleNumbers::ParseLeading(field->text()));
    if (step > 0)
        value += 1;
    else if (isSize ? value - 1 > 0 : value - 1 >= 0)
        value -= 1;
    m_working.PageSizeUnits_ComboIndex = m_units->currentIndex();
    field->setText(FormatLength(value, m_working.PageSizeUnits_ComboIndex));
}

// The value must be in the unit held by the working values. The limits describe nearly the same
// range in each unit: 2 mm is about 5.67 points or 0.0787 inches, and 5080 mm is 14400 points or
// 200 inches. Both ends are accepted.
bool CPDFSettingsPageOptionsPropertyPage::CheckPageSizeRange(float value)
{
    switch (m_working.PageSizeUnits_ComboIndex) {
    case Millimeters:
        if (value >= 2.0f && value <= 5080.0f)
            return true;
        return Fail(QStringLiteral("Page size must between 2mm and 5080mm"), kCaption, MessageIcon::Warning);
    case Points:
        if (value >= 5.7f && value <= 14400.0f)
            return true;
        return Fail(QStringLiteral("Page size must between 5.7 points and 14400.0 points"), kCaption,
                    MessageIcon::Warning);
    default:
        if (value >= 0.079f && value <= 200.0f)
            return true;
        return Fail(QStringLiteral("Page size must between 0.079 inches and 200 inches"), kCaption,
                    MessageIcon::Warning);
    }
}

// Reads the working values, not the controls, and answers in the selected unit, so the result can
// be compared directly with margins and crop values. The automatic size gives 0 x 0.
void CPDFSettingsPageOptionsPropertyPage::PageSizeInUnit(float& width, float& height) const
{
    if (m_working.PageSizeOptions == 1) {
        width = m_working.PageSizeCustomWidth;
        height = m_working.PageSizeCustomHeight;
    } else {
        GetStandardPageSize(m_working.PageSizeStandard_ComboIndex, m_working.PageSizeUnits_ComboIndex, width, height);
    }
}

// Used for margins and for the crop box, which differ just in their messages. The sum must stay
// below the page size so that some area is left: on a width of 100, 50 and 50 are refused while 50
// and 49 pass. A page of 0 x 0 would fail even with zero edges, so CheckValues returns before this
// for the automatic size.
bool CPDFSettingsPageOptionsPropertyPage::CheckEdges(float top, float left, float bottom, float right,
                                                     const QString& sidesMessage, const QString& endsMessage)
{
    float width = 0;
    float height = 0;
    PageSizeInUnit(width, height);
    if (left < 0 || right < 0 || left + right >= width)
        return Fail(sidesMessage, kCaption, MessageIcon::Warning);
    if (top < 0 || bottom < 0 || top + bottom >= height)
        return Fail(endsMessage, kCaption, MessageIcon::Warning);
    return true;
}

bool CPDFSettingsPageOptionsPropertyPage::CheckImagesPerPageFit()
{
    const PageOptionsValues& w = m_working;
    float width = 0;
    float height = 0;
    // Everything is brought to points first because the minimum cell side is given in points; a
    // standard size is requested in that unit directly.
    if (w.PageSizeOptions == 1) {
        width = toPoints(w.PageSizeCustomWidth, w.PageSizeUnits_ComboIndex);
        height = toPoints(w.PageSizeCustomHeight, w.PageSizeUnits_ComboIndex);
    } else {
        GetStandardPageSize(w.PageSizeStandard_ComboIndex, Points, width, height);
    }
    const int unit = w.PageSizeUnits_ComboIndex;
    // This is the combo position and is passed on as such, not as the number of pages.
    const int choice = w.ImagesPerPageImages_ComboIndex;
    const float cellWidth = CCellLayout::ComputeCellWidth(width, toPoints(w.PageSizeMarginLeft, unit),
                                                          toPoints(w.PageSizeMarginRight, unit), choice);
    const float cellHeight = CCellLayout::ComputeCellHeight(height, toPoints(w.PageSizeMarginTop, unit),
                                                            toPoints(w.PageSizeMarginBottom, unit), choice);
    // Both sides must reach the minimum; a cell that is wide enough but too low is refused as
    // well.
    if (cellWidth >= kMinCellPoints && cellHeight >= kMinCellPoints)
        return true;
    return Fail(QStringLiteral("Current page size and page margin settings is not suitable\n"
                               "for your \"Images per Page\" setting, you can:\n"
                               "(1) Increase current page size, or decrease page margins.\n"
                               "(2) Decrease quantities of image you want to place on one PDF page."),
                kCaption, MessageIcon::Warning);
}

bool CPDFSettingsPageOptionsPropertyPage::CheckValues()
{
    const PageOptionsValues& w = m_working;
    if (!CheckPageSizeRange(w.PageSizeCustomWidth) || !CheckPageSizeRange(w.PageSizeCustomHeight))
        return false;
    if (w.PageSizeUnits_ComboIndex < 0 || w.PageSizeUnits_ComboIndex > 2)
        return Fail(QStringLiteral("Page size unit is invalid"), kCaption, MessageIcon::Warning);
    const bool autoSize = w.PageSizeOptions == 0 && w.PageSizeStandard_ComboIndex == 0;
    // The automatic size follows the image, so there is no fixed page to hold margins, cropping or
    // cells against.
    if (autoSize)
        return true;
    // The checks stop at the first failure, so the user gets one message at a time. Margins come
    // before the cell check, which therefore starts from margins already known to leave some room
    // on the page.
    return CheckEdges(w.PageSizeMarginTop, w.PageSizeMarginLeft, w.PageSizeMarginBottom, w.PageSizeMarginRight,
                      QStringLiteral("Left or right page margin is invalid, please enter again!"),
                      QStringLiteral("Top or bottom page margin is invalid, please enter again!"))
           && CheckEdges(w.PageCropBoxTop, w.PageCropBoxLeft, w.PageCropBoxBottom, w.PageCropBoxRight,
                         QStringLiteral("Left or right page cropping size is invalid, please enter again!"),
                         QStringLiteral("Top or bottom page cropping size is invalid, please enter again!"))
           && CheckImagesPerPageFit();
}
