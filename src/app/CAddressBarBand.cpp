/*
 * Lays out a label and one content widget in a row. The constructor fills the place with an
 * editable combo through SetContent; a later SetContent deletes that and puts the given widget
 * there.
 */
#include "CAddressBarBand.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

CAddressBarBand::CAddressBarBand(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AddressBar"));
    setProperty("controlId", kId);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 2, 1);
    layout->setSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("Address"), this));
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    combo->setMinimumWidth(240);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SetContent(combo);
}

void CAddressBarBand::SetContent(QWidget* content)
{
    // Null on the constructor's call, where delete does nothing.
    delete m_content;
    m_content = content;
    layout()->addWidget(content);
}

QString CAddressBarBand::Text() const
{
    // Content that is no combo gives an empty text.
    const auto* combo = qobject_cast<const QComboBox*>(m_content);
    return combo ? combo->currentText() : QString();
}
