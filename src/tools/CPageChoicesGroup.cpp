/*
 * Builds a three-row group of radio buttons and fields for choosing pages, and moves their state
 * to and from a ToolJobOptions through a CPDFSettingsExchange. Radio clicks and arrow steps leave
 * through the two handlers, and the owner answers them with the exchange methods and
 * UpdateControls. The radios and the fields are exchanged by separate calls, so an owner can
 * exchange controls of its own in between.
 */
#include "tools/CPageChoicesGroup.h"

#include "controls/edits/CPageNumberEdit.h"
#include "settings/CPDFSettingsExchange.h"
#include "tools/CPDFToolOptionsDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

CPageChoicesGroup::CPageChoicesGroup(bool removing, QWidget* parent)
    : QGroupBox(removing ? QStringLiteral("PDF Page Removing Ranges") : QStringLiteral("PDF Page Extracting Ranges"),
                parent)
{
    const QString verb = removing ? QStringLiteral("Remove") : QStringLiteral("Extract");
    m_fromTo = new QRadioButton(verb + QStringLiteral(" pages from:"), this);
    m_preset = new QRadioButton(verb + QStringLiteral(" page range:"), this);
    m_list = new QRadioButton(verb + QStringLiteral(" page number:"), this);
    m_fromTo->setObjectName(QStringLiteral("rangeFromTo"));
    m_preset->setObjectName(QStringLiteral("rangePreset"));
    m_list->setObjectName(QStringLiteral("rangeList"));
    // Binds an arrow to one ToolJobOptions field. m_stepped is looked up when the arrow is used,
    // not here, so SetHandlers may come after construction; until then a step does nothing.
    const auto step = [this](int ToolJobOptions::*field) {
        return [this, field](int delta) {
            if (m_stepped)
                m_stepped(field, delta);
        };
    };
    // m_from and m_to are null until MakeNumberField sets them, so their object names must follow
    // these two calls.
    m_fromField = CPDFToolOptionsDialog::MakeNumberField(m_from, step(&ToolJobOptions::FromPage), this);
    m_toField = CPDFToolOptionsDialog::MakeNumberField(m_to, step(&ToolJobOptions::ToPage), this);
    m_from->setObjectName(QStringLiteral("fromPage"));
    m_to->setObjectName(QStringLiteral("toPage"));
    m_presets = new QComboBox(this);
    m_presets->setObjectName(QStringLiteral("preset"));
    m_presets->addItems(PresetItems(removing));
    m_pageList = new CPageNumberEdit(this);
    m_pageList->setObjectName(QStringLiteral("pageList"));

    auto* grid = new QGridLayout(this);
    auto* fromTo = new QHBoxLayout;
    fromTo->addWidget(m_fromField);
    fromTo->addWidget(new QLabel(QStringLiteral("to"), this));
    fromTo->addWidget(m_toField);
    fromTo->addStretch();
    grid->addWidget(m_fromTo, 0, 0);
    grid->addLayout(fromTo, 0, 1);
    grid->addWidget(m_preset, 1, 0);
    grid->addWidget(m_presets, 1, 1);
    grid->addWidget(m_list, 2, 0);
    grid->addWidget(m_pageList, 2, 1);
    const QString hint = QStringLiteral("(Enter page numbers you want to %1 here, separate with comma,  \n"
                                        "such as: 1, 3, 6-20, 8-2, -18, 6-)")
                             .arg(removing ? QStringLiteral("remove") : QStringLiteral("extract"));
    grid->addWidget(new QLabel(hint, this), 3, 1);
    // clicked() comes from the user and not from setChecked(), so putting stored values into the
    // radios does not call the handler.
    for (QRadioButton* radio : {m_fromTo, m_preset, m_list})
        connect(radio, &QRadioButton::clicked, this, [this] {
            if (m_rangeModeClicked)
                m_rangeModeClicked();
        });
}

// ExchangeFields exchanges the preset by its index in this list, so the order is part of the
// option's meaning. Index 0 is "Only remove the first page" for the remover but "Extract all
// pages" for the extractor.
QStringList CPageChoicesGroup::PresetItems(bool removing)
{
    if (removing)
        return {QStringLiteral("Only remove the first page"), QStringLiteral("Only remove the last page"),
                QStringLiteral("Remove odd pages"), QStringLiteral("Remove even pages")};
    return {QStringLiteral("Extract all pages"), QStringLiteral("Only extract the first page"),
            QStringLiteral("Only extract the last page"), QStringLiteral("Extract odd pages"),
            QStringLiteral("Extract even pages")};
}

void CPageChoicesGroup::SetHandlers(std::function<void()> rangeModeClicked,
                                    std::function<void(int ToolJobOptions::*, int)> stepped)
{
    m_rangeModeClicked = std::move(rangeModeClicked);
    m_stepped = std::move(stepped);
}

void CPageChoicesGroup::ExchangeRangeMode(CPDFSettingsExchange& exchange, ToolJobOptions& values)
{
    exchange.Radio({m_fromTo, m_preset, m_list}, values.PageRangeMode);
}

void CPageChoicesGroup::ExchangeFields(CPDFSettingsExchange& exchange, ToolJobOptions& values)
{
    exchange.Integer(m_from, values.FromPage, 1, 9999999);
    exchange.Integer(m_to, values.ToPage, 1, 9999999);
    exchange.ComboIndex(m_presets, values.PagePreset);
    exchange.Text(m_pageList, values.PageNumberList);
}

void CPageChoicesGroup::UpdateControls()
{
    // Reads the radios as they stand, so it has to run after each change of them, by a click or by
    // ExchangeRangeMode.
    m_fromField->setEnabled(m_fromTo->isChecked());
    m_toField->setEnabled(m_fromTo->isChecked());
    m_presets->setEnabled(m_preset->isChecked());
    m_pageList->setEnabled(m_list->isChecked());
}
