/*
 * Stacks two small buttons and passes each click to one handler as a step of +1 or -1.
 */
#include "settings/CSpinArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* arrow(Qt::ArrowType type)
{
    auto* button = new QToolButton;
    button->setArrowType(type);
    // A button held down goes on sending clicks, so the handler gets a run of steps.
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

CSpinArrows::CSpinArrows(QWidget* parent)
    : QWidget(parent)
    , m_up(arrow(Qt::UpArrow))
    , m_down(arrow(Qt::DownArrow))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so clicks before SetStepHandler do nothing.
        if (m_handler)
            m_handler(+1);
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_handler)
            m_handler(-1);
    });
}
