/*
 * Edits two like sets of stamp settings, one for the header and one for the footer, with every
 * step taking a Side that picks its controls and values. DoDataExchange covers the plain
 * drop-downs only. Content and web link are read by ReadFields, and font and colour are taken in
 * CommitWorking, so the checks must have run before a commit. One content field serves two values,
 * a text or an image path, and the type decides which is meant. Content and web link also have
 * histories, loaded when the sheet opens and saved on commit.
 */
#include "settings/CPDFSettingsPDFPageHeaderFooterPropertyPage.h"

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/combos/CComboBoxWithToolTip.h"
#include "controls/combos/CHistoryComboWithToolTip.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CPDFSettingsStampControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CPDFSettingsControls;
using namespace CPDFSettingsStampControls;

namespace {

// Title of the message box that CheckImage raises.
const QString kCaption = QStringLiteral("PDF Page Header & Footer");
// In characters, as QComboBox counts its minimum contents length.
constexpr int kTypicalLineLength = 40;
constexpr int kRowSpacing = 4;

// Menu texts and the placeholders they append.
const std::array<std::pair<const char*, const char*>, 4> kPlaceholders = {{
    {"Page &number", "#[PageNumber]"},
    {"Current &file name", "#[FileName]"},
    {"Build &date", "#[BuildDate]"},
    {"Build &time", "#[BuildTime]"},
}};

// The settings keep the position, not the size: 0 is "Auto size", 8 is "12" and 9 is "14".
// Inserting a size in the middle would shift the meaning of kept values.
const QStringList kSizes = {
    QStringLiteral("Auto size"), QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7"),
    QStringLiteral("8"),         QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
    QStringLiteral("12"),        QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
    QStringLiteral("20"),        QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
    QStringLiteral("28"),        QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};

// Besides visible titles, this word goes into object names and history keys, so translating or
// changing it would also cut the fields off from their saved histories.
QString word(CPDFSettingsPDFPageHeaderFooterPropertyPage::Side side)
{
    return side == CPDFSettingsPDFPageHeaderFooterPropertyPage::Header ? QStringLiteral("Header")
                                                                       : QStringLiteral("Footer");
}

// For use inside a sentence, as in "Text page header".
QString lower(CPDFSettingsPDFPageHeaderFooterPropertyPage::Side side)
{
    return word(side).toLower();
}

// Joins the common prefix and the field's name with an underscore, so "PageHeaderContentMRU"
// becomes the prefix followed by "_PageHeaderContentMRU". The side within the name keeps the
// header's history apart from the footer's.
QString historyPrefix(const QString& name)
{
    return QLatin1String(CPDFSettingsPDFPageHeaderFooterPropertyPage::kHistoryPrefix) + QLatin1Char('_') + name;
}

} // namespace

CPDFSettingsPDFPageHeaderFooterPropertyPage::CPDFSettingsPDFPageHeaderFooterPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::HeaderFooter, QStringLiteral("Page Header & Footer"))
{
}

// Gives the menu only while it is open on screen; a null result means it is closed or not yet
// built.
QMenu* CPDFSettingsPDFPageHeaderFooterPropertyPage::GetTextContentMenu(Side side) const
{
    QMenu* menu = m_sides[side].menu;
    return menu && menu->isVisible() ? menu : nullptr;
}

// Fills m_sides[side] and returns the group box for the caller to place. The menu is a child of
// that box and the connections use it as context, so both end with it.
QWidget* CPDFSettingsPDFPageHeaderFooterPropertyPage::BuildSide(Side side)
{
    SideControls& c = m_sides[side];
    const QString w = word(side);
    const QString l = lower(side);
    c.type = DropDown(QStringLiteral("Page%1Type").arg(w),
                      {QStringLiteral("Text page %1").arg(l), QStringLiteral("Image page %1").arg(l)});
    c.content = new CHistoryComboWithToolTip;
    c.content->setObjectName(QStringLiteral("Page%1Content").arg(w));
    c.browse = new QPushButton(QStringLiteral("..."));
    c.browse->setObjectName(QStringLiteral("Page%1Browse").arg(w));
    // The button is as wide as its three dots in the current font plus 16 pixels for the frame,
    // instead of the wider standard size.
    c.browse->setFixedWidth(c.browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    c.position = DropDown(QStringLiteral("Page%1Position").arg(w),
                          {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    c.webLink = new CHistoryComboWithToolTip;
    c.webLink->setObjectName(QStringLiteral("Page%1WebLink").arg(w));
    c.fitMode =
        DropDown(QStringLiteral("Page%1FitMode").arg(w), {QStringLiteral("Page mode"), QStringLiteral("Section mode")});
    c.fitOptions = new CComboBoxWithToolTip;
    c.fitOptions->setObjectName(QStringLiteral("ImagePage%1FitOptions").arg(w));
    c.fitOptions->addItems(
        {QStringLiteral("Fit image into the PDF page %1 while preserving aspect ratio").arg(l),
         QStringLiteral("Stretch image to the PDF page %1 in horizontal and vertical direction").arg(l),
         QStringLiteral("Stretch image to the PDF page %1 in horizontal or vertical direction").arg(l),
         QStringLiteral("Only position the image without scaling and clipping"),
         QStringLiteral("Place image and clipping it if the image exceeds the PDF page %1").arg(l)});
    c.font = new CTrueTypeFontCombo;
    c.font->setObjectName(QStringLiteral("TextPage%1Font").arg(w));
    c.color = new CColorPicker;
    c.color->setObjectName(QStringLiteral("TextPage%1Color").arg(w));
    c.size = DropDown(QStringLiteral("TextPage%1Size").arg(w), kSizes);
    c.effect = DropDown(QStringLiteral("TextPage%1Effect").arg(w),
                        {QStringLiteral("Normal text"), QStringLiteral("Underline text"),
                         QStringLiteral("Overline text"), QStringLiteral("Strikeout text")});
    c.renderMode = DropDown(QStringLiteral("TextPage%1RenderMode").arg(w),
                            {QStringLiteral("Fill text"), QStringLiteral("Outline text"),
                             QStringLiteral("Fill and outline text"), QStringLiteral("Hide text")});
    // By default a combo box may ask for the width of its longest entry. With this policy its size
    // follows the minimum contents length, so a long history line or font name cannot widen the
    // page.
    for (QComboBox* combo : {static_cast<QComboBox*>(c.content), static_cast<QComboBox*>(c.webLink),
                             static_cast<QComboBox*>(c.fitOptions), static_cast<QComboBox*>(c.font)})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A typical header line or web address shows whole.
    for (QComboBox* combo : {static_cast<QComboBox*>(c.content), static_cast<QComboBox*>(c.webLink)})
        combo->setMinimumContentsLength(kTypicalLineLength);

    // Two fields a row, the content and the web link a row each, so that
    // the header's and the footer's groups stand one above the other with a
    // whole line in those fields, within a small screen's width.
    QGridLayout* grid = nullptr;
    QGroupBox* box = Group(QStringLiteral("PDF Page %1 Options").arg(w), grid);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(c.content, 1);
    contentRow->addWidget(c.browse);
    // The fields are held as QObject pointers because one of them, the content row, is a layout
    // and the others are widgets.
    const QList<QList<std::pair<const char*, QObject*>>> rows = {
        {{"Type:", c.type}, {"Position:", c.position}},
        {{"Content:", contentRow}},
        {{"Web Link:", c.webLink}},
        {{"Fit Mode:", c.fitMode}, {"Fit Options:", c.fitOptions}},
        {{"Text Font:", c.font}, {"Text Color:", c.color}},
        {{"Text Size:", c.size}, {"Text Effect:", c.effect}},
        {{"Render Mode:", c.renderMode}},
    };
    for (int row = 0; row < rows.size(); ++row) {
        for (int pair = 0; pair < rows[row].size(); ++pair) {
            const auto& [label, field] = rows[row][pair];
            // Each pair takes a label column and a field column: the first pair uses 0 and 1, the
            // second 2 and 3.
            const int column = 2 * pair;
            // A field alone in its row spans columns 1 to 3 and so reaches the right edge. The
            // render mode is the exception and keeps the width of a normal field.
            const int span = rows[row].size() == 1 && field != c.renderMode ? 3 : 1;
            grid->addWidget(new QLabel(QLatin1String(label)), row, column);
            // The cast gives null for a widget, which makes the static_cast in the other branch
            // valid. A new entry in the table must therefore be a layout or a widget.
            if (auto* layout = qobject_cast<QLayout*>(field))
                grid->addLayout(layout, row, column + 1, 1, span);
            else
                grid->addWidget(static_cast<QWidget*>(field), row, column + 1, 1, span);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Fourteen rows of fields in the two groups: a little closer than the
    // style's spacing, so the page fits the height the sheet opens with and
    // the sheet does not grow when the page is first opened.
    grid->setVerticalSpacing(kRowSpacing);

    c.menu = new QMenu(QStringLiteral("&Text Content"), box);
    for (const auto& [text, placeholder] : kPlaceholders) {
        // Each action's lambda keeps its own copy of this string, since it runs long after the
        // loop has ended.
        const QString appended = QLatin1String(placeholder);
        QObject::connect(c.menu->addAction(QLatin1String(text)), &QAction::triggered, box,
                         [this, side, appended] { InsertPlaceholder(side, appended); });
    }
    QObject::connect(c.type, &QComboBox::activated, box, [this, side] { ApplyTypeRules(side); });
    QObject::connect(c.browse, &QPushButton::clicked, box, [this, side] { OnBrowse(side); });
    return box;
}

void CPDFSettingsPDFPageHeaderFooterPropertyPage::BuildControls(QWidget* window)
{
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(BuildSide(Header));
    layout->addWidget(BuildSide(Footer));
    layout->addStretch(1);
}

// Neither content, web link, font nor colour is exchanged here; they have their own ways in
// through ReadFields and CommitWorking.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    for (Side side : {Header, Footer}) {
        SideControls& c = m_sides[side];
        PageStampValues& v = Working(side);
        exchange.ComboIndex(c.type, v.Type);
        exchange.ComboIndex(c.position, v.Position);
        exchange.ComboIndex(c.size, v.TextSize);
        exchange.ComboIndex(c.effect, v.TextEffect);
        exchange.ComboIndex(c.renderMode, v.TextRenderMode);
        exchange.ComboIndex(c.fitOptions, v.ImageFitOptions);
        exchange.ComboIndex(c.fitMode, v.FitMode);
    }
}

void CPDFSettingsPDFPageHeaderFooterPropertyPage::OnInitDialog()
{
    for (Side side : {Header, Footer}) {
        SideControls& c = m_sides[side];
        // Must come before the histories are loaded below, because it writes the content field and
        // would otherwise replace the text they bring.
        ApplyTypeRules(side);
        // Font and colour are shown from the committed values, as changes to them reach the
        // working copy no earlier than CommitWorking.
        const PageStampValues& committed = Committed(side);
        c.color->SetColor(CColorPicker::MakeColor(committed.ColorR, committed.ColorG, committed.ColorB));
        FillFontCombo(c.font, committed.TextFontName, committed.TextFontIndex);
    }
    // The fields show what their histories last kept.
    const QString section = QLatin1String(kHistorySection);
    for (Side side : {Header, Footer}) {
        m_sides[side].content->LoadHistory(section, historyPrefix(QStringLiteral("Page%1ContentMRU").arg(word(side))));
        m_sides[side].webLink->LoadHistory(section, historyPrefix(QStringLiteral("Page%1WebLinkMRU").arg(word(side))));
    }
}

// Image pages use the fit options and text pages the five text fields, so one group is enabled and
// the other greyed. The content field is then given the value kept for the new type: after a
// switch to "Image page header" it shows ImageContent, and TextContent remains in the working
// copy.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::ApplyTypeRules(Side side)
{
    SideControls& c = m_sides[side];
    PageStampValues& v = Working(side);
    v.Type = c.type->currentIndex();
    const bool image = v.Type == 1;
    c.fitOptions->setEnabled(image);
    Enable({c.font, c.color, c.size, c.effect, c.renderMode}, !image);
    c.content->setEditText(image ? v.ImageContent : v.TextContent);
}

// One button with two uses: for a text page it opens the placeholder menu below itself, for an
// image page it asks for a file.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::OnBrowse(Side side)
{
    SideControls& c = m_sides[side];
    PageStampValues& v = Working(side);
    v.Type = c.type->currentIndex();
    if (v.Type != 1) {
        PopupUnder(c.menu, c.browse);
        return;
    }
    QString path;
    if (ChooseImageFile(GetPageWindow(), Sheet(), path)) {
        v.ImageContent = path;
        c.content->setEditText(path);
    } else {
        v.ImageContent.clear();
    }
}

// With "Page " in the field, choosing the page number gives "Page #[PageNumber]". The placeholder
// always goes to the end, wherever the cursor stands, and the working text and the field are left
// equal.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::InsertPlaceholder(Side side, const QString& placeholder)
{
    // Appended to what the field shows, so text typed since the last OK
    // stays.
    SideControls& c = m_sides[side];
    Working(side).TextContent = c.content->currentText() + placeholder;
    c.content->setEditText(Working(side).TextContent);
}

// Copies the typed fields into the working values. The content goes to the member for the current
// type and the other member keeps what it had.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::ReadFields(Side side)
{
    SideControls& c = m_sides[side];
    PageStampValues& v = Working(side);
    // Read first, because the next statement picks its target by it.
    v.Type = c.type->currentIndex();
    (v.Type == 1 ? v.ImageContent : v.TextContent) = c.content->currentText();
    v.WebLink = c.webLink->currentText();
}

// A text page passes at once. For an image page an empty problem string means success; otherwise
// Fail is called with the message and its result is returned.
bool CPDFSettingsPDFPageHeaderFooterPropertyPage::CheckImage(Side side)
{
    const PageStampValues& v = Working(side);
    if (v.Type != 1)
        return true;
    const QString problem =
        ImageFileProblem(v.ImageContent, PathFacts(v.ImageContent),
                         QStringLiteral("Destination image file for PDF page %1 does not exist.").arg(lower(side)));
    return problem.isEmpty() || Fail(problem, kCaption, MessageIcon::Warning);
}

// Reads the fields itself, as it cannot count on CheckValues having done so. The list holds a path
// for each side set to an image, so it is empty when both sides are text.
QStringList CPDFSettingsPDFPageHeaderFooterPropertyPage::PathsToLookAt()
{
    QStringList paths;
    for (const Side side : {Header, Footer}) {
        ReadFields(side);
        if (Working(side).Type == 1)
            paths << Working(side).ImageContent;
    }
    return paths;
}

bool CPDFSettingsPDFPageHeaderFooterPropertyPage::CheckValues()
{
    // Both sides are read before either is checked, so the footer's working values are up to date
    // even if the header is refused. The checks stop at the first failure, so at most one message
    // appears.
    ReadFields(Header);
    ReadFields(Footer);
    return CheckImage(Header) && CheckImage(Footer);
}

// Expects ReadFields to have filled in content and web link already; only font and colour are
// still fetched from the controls here.
void CPDFSettingsPDFPageHeaderFooterPropertyPage::CommitWorking()
{
    for (Side side : {Header, Footer}) {
        SideControls& c = m_sides[side];
        PageStampValues& v = Working(side);
        // Font and colour have to be in the working values before these are copied to m_committed,
        // or the commit would keep the earlier ones.
        TakeFont(c.font, v.TextFontIndex, v.TextFontName);
        TakeColor(c.color, v.ColorR, v.ColorG, v.ColorB);
        (side == Header ? m_committed.Header : m_committed.Footer) = v;
        // Histories are saved nowhere else on this page, so entries typed in a cancelled sheet are
        // not added by it.
        c.content->SaveHistory(true);
        c.webLink->SaveHistory(true);
    }
}
