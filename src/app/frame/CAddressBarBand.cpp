/*
 * Wraps one content widget in a layout without margins: at first a label with an editable combo,
 * later the real address bar. Text() reads whichever of the two is there, so a caller need not
 * know whether the swap has taken place.
 */
#include "app/frame/CAddressBarBand.h"

#include "browser/CAddressBar.h"
#include "controls/combos/CHistoryCombo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

CAddressBarBand::CAddressBarBand(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AddressBar"));
    setProperty("controlId", kId);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    auto* placeholder = new QHBoxLayout(m_content);
    placeholder->setContentsMargins(4, 1, 2, 1);
    placeholder->setSpacing(10);
    placeholder->addWidget(new QLabel(QStringLiteral("Address"), m_content));
    auto* combo = new QComboBox(m_content);
    combo->setEditable(true);
    combo->setMinimumWidth(240);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    placeholder->addWidget(combo);
    layout->addWidget(m_content);
}

void CAddressBarBand::SetAddressBar(CAddressBar* bar)
{
    // The old content goes first, so bar must be neither null nor the bar already held.
    delete m_content;
    m_content = bar;
    m_addressBar = bar;
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout()->addWidget(bar);
}

QString CAddressBarBand::Text() const
{
    if (m_addressBar)
        return m_addressBar->GetHistoryCombo()->currentText();
    const auto* combo = m_content ? m_content->findChild<QComboBox*>() : nullptr;
    return combo ? combo->currentText() : QString();
}

QSize CAddressBarBand::sizeHint() const
{
    const QSize own = QWidget::sizeHint();
    // A band 300 wide in a window 1000 wide asks for 1000. With no parent, window() is the band
    // itself and only its own width counts.
    return QSize(std::max(own.width(), window() != this ? window()->width() : 0), own.height());
}
