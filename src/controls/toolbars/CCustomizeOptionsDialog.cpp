/*
 * Fills two combo boxes with the text and icon options that the bar supports and passes a user's
 * choice straight back to the bar. The option value travels as item data, because the index of an
 * entry shifts when an option before it is not offered.
 */
#include "controls/toolbars/CCustomizeOptionsDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

CCustomizeOptionsDialog::CCustomizeOptionsDialog(CToolBarEx* bar, QWidget* parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_textCombo(new QComboBox(this))
    , m_iconCombo(new QComboBox(this))
{
    for (ToolBarTextOptions option : {toTextLabels, toTextOnRight, toNoTextLabels})
        if (bar->IsTextOptionAvailable(option))
            m_textCombo->addItem(CToolBarEx::TextOptionName(option), int(option));
    for (ToolBarIconOptions option : {ioSmallIcons, ioLargeIcons})
        if (bar->IsIconOptionAvailable(option))
            m_iconCombo->addItem(CToolBarEx::IconOptionName(option), int(option));

    auto* textLabel = new QLabel(tr("Te&xt options:"), this);
    textLabel->setBuddy(m_textCombo);
    auto* iconLabel = new QLabel(tr("Ico&n options:"), this);
    iconLabel->setBuddy(m_iconCombo);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textLabel);
    row->addWidget(m_textCombo, 1);
    row->addSpacing(12);
    row->addWidget(iconLabel);
    row->addWidget(m_iconCombo, 1);

    SelectCurrentOptions();
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so
    // SelectCurrentOptions does not write back to the bar.
    connect(m_textCombo, &QComboBox::activated, this, [this](int index) {
        m_bar->SetTextOptions(ToolBarTextOptions(m_textCombo->itemData(index).toInt()), true);
    });
    connect(m_iconCombo, &QComboBox::activated, this, [this](int index) {
        m_bar->SetIconOptions(ToolBarIconOptions(m_iconCombo->itemData(index).toInt()), true);
    });
}

void CCustomizeOptionsDialog::SelectCurrentOptions()
{
    // findData gives -1 for an option that was not offered, and the box then shows no selection.
    m_textCombo->setCurrentIndex(m_textCombo->findData(int(m_bar->GetTextOptions())));
    // ioNone is not among the entries, so such a bar shows as small icons here; the bar itself is
    // not changed.
    const ToolBarIconOptions icon = m_bar->GetIconOptions() == ioNone ? ioSmallIcons : m_bar->GetIconOptions();
    m_iconCombo->setCurrentIndex(m_iconCombo->findData(int(icon)));
}
