/*
 * Shows two count panes and keeps passing texts from covering them. Such a text arrives either as
 * a status tip event, caught in event(), or as a message, noticed through messageChanged. Both
 * ways end in OnSetText(), which in count mode clears the message and reads the counts from the
 * list again. Without a list the panes keep their last text.
 */
#include "app/frame/CFileCountStatusBar.h"

#include "app/lists/CRightFileListView.h"

#include <QLabel>
#include <QStatusTipEvent>

CFileCountStatusBar::CFileCountStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_total(new QLabel(this))
    , m_selected(new QLabel(this))
{
    setObjectName(QStringLiteral("StatusBar"));
    m_total->setFrameShape(QFrame::StyledPanel);
    m_total->setFrameShadow(QFrame::Sunken);
    m_selected->setFrameShape(QFrame::StyledPanel);
    m_selected->setFrameShadow(QFrame::Sunken);
    // QStatusBar hides a widget added this way while a temporary message shows, but not a
    // permanent one.
    addWidget(m_total, 1);
    m_selected->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addPermanentWidget(m_selected, 1);
    // Whatever shows a message on the bar, the counts come back at once.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            OnSetText(text);
    });
    m_total->setText(TotalText(0, QStringLiteral("0 bytes")));
    m_selected->setText(SelectedText(0, QStringLiteral("0 bytes")));
}

QString CFileCountStatusBar::TotalText(int count, const QString& size)
{
    // Counts 0 and 1 take the singular, so an empty list reads "Total 0 bytes in 0 file".
    return (count < 2 ? QStringLiteral("Total %1 in %2 file") : QStringLiteral("Total %1 in %2 files"))
        .arg(size)
        .arg(count);
}

QString CFileCountStatusBar::SelectedText(int count, const QString& size)
{
    return (count < 2 ? QStringLiteral("Selected %1 in %2 file") : QStringLiteral("Selected %1 in %2 files"))
        .arg(size)
        .arg(count);
}

void CFileCountStatusBar::UpdateTotalPane(const CRightFileListView& list)
{
    m_total->setText(TotalText(list.GetTotalFileCount(), list.GetTotalSizeText()));
    // Draws at once instead of waiting for the event loop.
    m_total->repaint();
}

void CFileCountStatusBar::UpdateSelectedPane(const CRightFileListView& list)
{
    m_selected->setText(SelectedText(list.GetSelectedFileCount(), list.GetSelectedSizeText()));
    m_selected->repaint();
}

void CFileCountStatusBar::RefreshCounts()
{
    if (!m_list)
        return;
    UpdateTotalPane(*m_list);
    UpdateSelectedPane(*m_list);
}

bool CFileCountStatusBar::OnSetText(const QString& text)
{
    Q_UNUSED(text);
    if (!m_countMode)
        return false; // shown as it is
    // clearMessage() makes the bar emit messageChanged again; the flag stops a nested call from
    // clearing a second time.
    if (m_swallowing)
        return true;
    m_swallowing = true;
    clearMessage();
    m_swallowing = false;
    RefreshCounts();
    return true;
}

QString CFileCountStatusBar::TotalPaneText() const
{
    return m_total->text();
}

QString CFileCountStatusBar::SelectedPaneText() const
{
    return m_selected->text();
}

bool CFileCountStatusBar::event(QEvent* event)
{
    // Returning true ends the event here, so the base class does not show the tip.
    if (event->type() == QEvent::StatusTip && m_countMode) {
        OnSetText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QStatusBar::event(event);
}

void CFileCountStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // The selected pane takes up to 45 % of the bar but never holds the
    // window wider: a fixed width set while the window was large would keep
    // it from being made small again.
    m_selected->setMinimumWidth(0);
    // 90 % halved is the 45 %: a bar 1000 wide allows 450.
    m_selected->setMaximumWidth(static_cast<int>(contentsRect().width() * 0.9) / 2);
}
