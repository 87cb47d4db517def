/*
 * A path label, a bar and two text labels in a grid; the caller passes the texts ready made, and
 * only the bar's position is adjusted here.
 */
#include "controls/dialogs/CProgressGroup.h"

#include "controls/dialogs/CElidedPathLabel.h"
#include "controls/dialogs/ProgressBarPaint.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

CProgressGroup::CProgressGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
    , m_name(new CElidedPathLabel(this))
    , m_bar(new QProgressBar(this))
    , m_count(new QLabel(QStringLiteral("0/0"), this))
    , m_percent(new QLabel(QStringLiteral("0%"), this))
{
    m_bar->setTextVisible(false);
    // Qt shows a moving busy bar for a range of 0 to 0, so the range starts as 0 to 1.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_name, 0, 0, 1, 2);
    grid->addWidget(m_bar, 1, 0, 1, 2);
    grid->addWidget(m_count, 2, 0);
    grid->addWidget(m_percent, 2, 1);
}

void CProgressGroup::SetMaximum(int maximum)
{
    // A maximum of 0 or less becomes 1 for the same reason.
    SetProgressRange(*m_bar, 0, qMax(maximum, 1));
}

void CProgressGroup::Show(int position, const QString& path, const QString& count, const QString& percent)
{
    // Held within the range: with a maximum of 10, position 12 shows as 10.
    SetProgressValue(*m_bar, qBound(m_bar->minimum(), position, m_bar->maximum()));
    m_name->SetPath(path);
    m_count->setText(count);
    m_percent->setText(percent);
}
