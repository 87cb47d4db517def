/*
 * Keeps the chosen font faces in step with two list boxes and greys the controls that do not
 * apply. The check boxes and the mode go through DoDataExchange, but the faces do not: OnAdd and
 * OnRemove change m_working.SelectedFontMru directly, and the right-hand list only shows them.
 * Enabling runs in a chain from ApplyEmbedRules through ApplyListRule to ApplyButtonRule, so a
 * change at one level also refreshes the levels below it.
 */
#include "settings/CPDFSettingsFontOptionsPropertyPage.h"

#include "controls/fonts/CFontListBox.h"
#include "settings/CPDFSettingsControls.h"
#include "settings/CPDFSettingsExchange.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CPDFSettingsControls;

namespace {

constexpr quint32 kInstalledStyle = 0x1607;
constexpr quint32 kSelectedStyle = 0x11607;
constexpr int kIconStrip = 155;

// Extended selection with Shift and Ctrl, the program's strip of icons.
void prepareList(CFontListBox* list)
{
    list->InitDefaults();
    list->LoadIconStrip(kIconStrip);
    list->ModifyWindowStyle(CFontListBox::LbsMultipleSel | CFontListBox::LbsNoSel, CFontListBox::LbsExtendedSel);
}

// The face names of the selected rows, in list order.
QStringList selectedFaces(const CFontListBox* list)
{
    // The names are copied out, so the caller may change the rows while it works through the
    // result.
    QStringList faces;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            faces.append(list->item(row)->text());
    }
    return faces;
}

} // namespace

CPDFSettingsFontOptionsPropertyPage::CPDFSettingsFontOptionsPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::FontOptions, QStringLiteral("Font Embedding"))
{
}

void CPDFSettingsFontOptionsPropertyPage::BuildControls(QWidget* window)
{
    m_embed = new QCheckBox(QStringLiteral("Enable font embedding into destination PDF document"));
    m_subset = new QCheckBox(
        QStringLiteral("Enable font subsetting (only embed characters used in destination PDF document) "));

    QGridLayout* options = nullptr;
    QGroupBox* optionsBox = Group(QStringLiteral("Font Embedding Options"), options);
    // The position in this list is the stored value of FontEmbedIntoPDFDocMode: 0 for the selected
    // fonts, 1 for all used ones. Changing the order would change what saved settings mean.
    m_mode = Radios({QStringLiteral("Embed selected fonts if used in destination PDF document"),
                     QStringLiteral("Embed all fonts that used in destination PDF document automatically")});
    options->addWidget(m_mode[0], 0, 0);
    options->addWidget(m_mode[1], 1, 0);

    QGridLayout* fonts = nullptr;
    QGroupBox* fontsBox = Group(QStringLiteral("Font List"), fonts);
    m_installed = new CFontListBox(kInstalledStyle, FontListName::Named(QStringLiteral("MruTest2")));
    m_installed->setObjectName(QStringLiteral("TrueTypeFonts"));
    m_selected = new CFontListBox(kSelectedStyle, FontListName::Named(QStringLiteral("MruTest3")));
    m_selected->setObjectName(QStringLiteral("SelectedFonts"));
    m_add = new QPushButton(QStringLiteral("Add >>"));
    m_remove = new QPushButton(QStringLiteral("<< Remove"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    fonts->addWidget(new QLabel(QStringLiteral("TrueType Fonts:")), 0, 0);
    fonts->addWidget(new QLabel(QStringLiteral("Selected Fonts:")), 0, 2);
    fonts->addWidget(m_installed, 1, 0);
    fonts->addLayout(buttons, 1, 1);
    fonts->addWidget(m_selected, 1, 2);
    fonts->setColumnStretch(0, 1);
    fonts->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(m_embed);
    layout->addWidget(m_subset);
    layout->addWidget(optionsBox);
    layout->addWidget(fontsBox, 1);

    // clicked is sent for the user's clicks and not for setChecked(), so filling the controls from
    // code does not run these rules. OnInitDialog therefore applies them itself.
    QObject::connect(m_embed, &QCheckBox::clicked, window, [this] { ApplyEmbedRules(); });
    for (QAbstractButton* radio : m_mode)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyListRule(); });
    QObject::connect(m_add, &QPushButton::clicked, window, [this] { OnAdd(); });
    QObject::connect(m_installed, &QListWidget::itemDoubleClicked, window, [this] { OnAdd(); });
    QObject::connect(m_remove, &QPushButton::clicked, window, [this] { OnRemove(); });
    QObject::connect(m_selected, &QListWidget::itemDoubleClicked, window, [this] { OnRemove(); });
    for (CFontListBox* list : {m_installed, m_selected})
        QObject::connect(list, &QListWidget::itemSelectionChanged, window, [this] { ApplyButtonRule(); });
}

void CPDFSettingsFontOptionsPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Check(m_embed, m_working.EnableFontEmbedStatus);
    exchange.Radio(m_mode, m_working.FontEmbedIntoPDFDocMode);
    exchange.Check(m_subset, m_working.EnableFontSubsettingStatus);
}

void CPDFSettingsFontOptionsPropertyPage::OnInitDialog()
{
    prepareList(m_installed);
    // Of the current list style only the bits under RecentBits are kept; the others come from the
    // constant.
    m_installed->SetListStyle((m_installed->GetListStyle() & CFontListBox::RecentBits) | 0x8203);
    prepareList(m_selected);
    // Goes through the installed rows and not the saved faces, so the right-hand list follows the
    // order of the installed one. With B, X, A saved and A, B, C installed it shows A, B, while X
    // stays in SelectedFontMru.
    if (!m_working.SelectedFontMru.isEmpty()) {
        for (int row = 0; row < m_installed->count(); ++row) {
            const QString face = m_installed->item(row)->text();
            if (m_working.SelectedFontMru.contains(face))
                m_selected->AddFont(face);
        }
    }
    ApplyEmbedRules();
}

void CPDFSettingsFontOptionsPropertyPage::ApplyEmbedRules()
{
    const bool embed = m_embed->isChecked();
    m_subset->setEnabled(embed);
    Enable({m_mode[0], m_mode[1]}, embed);
    // Comes last because the lists depend on the embedding box as well as on the mode.
    ApplyListRule();
}

void CPDFSettingsFontOptionsPropertyPage::ApplyListRule()
{
    // Picking faces matters only with embedding on and the first mode chosen. Otherwise both
    // buttons go off too, whatever is selected.
    if (m_embed->isChecked() && m_mode[0]->isChecked()) {
        Enable({m_installed, m_selected}, true);
        // The buttons are not simply switched on with the lists, as each also needs a selected
        // row.
        ApplyButtonRule();
        return;
    }
    Enable({m_installed, m_selected, m_add, m_remove}, false);
}

void CPDFSettingsFontOptionsPropertyPage::ApplyButtonRule()
{
    m_add->setEnabled(m_installed->CountSelected() > 0);
    m_remove->setEnabled(m_selected->CountSelected() > 0);
}

void CPDFSettingsFontOptionsPropertyPage::OnAdd()
{
    // The test keeps a face from being added twice: with A saved and A and B selected, only B is
    // appended. The list box is then given the whole saved list, not just the new faces.
    for (const QString& face : selectedFaces(m_installed)) {
        if (!m_working.SelectedFontMru.contains(face))
            m_working.SelectedFontMru.append(face);
    }
    m_selected->AddFonts(m_working.SelectedFontMru);
    ApplyButtonRule();
}

void CPDFSettingsFontOptionsPropertyPage::OnRemove()
{
    // The selected names must be read before RemoveSelectedFonts() takes their rows away. Removing
    // by name leaves saved faces that have no row untouched.
    for (const QString& face : selectedFaces(m_selected))
        m_working.SelectedFontMru.removeOne(face);
    m_selected->RemoveSelectedFonts();
    ApplyButtonRule();
}
