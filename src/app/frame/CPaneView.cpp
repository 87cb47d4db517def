/*
 * Holds one replaceable content widget and, by filtering the events of its list control and of
 * further watched controls, keeps the focus flag and emits Activated. The filter passes the events
 * on, so the controls still receive them.
 */
#include "app/frame/CPaneView.h"

#include <QFocusEvent>
#include <QListView>
#include <QVBoxLayout>

CPaneView::CPaneView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* empty = new QListView(this);
    empty->setFocusPolicy(Qt::StrongFocus);
    SetContent(empty);
}

void CPaneView::SetContent(QWidget* content, QWidget* control)
{
    if (m_control)
        m_control->removeEventFilter(this);
    // The old content is deleted here, so `content` must be a different widget.
    delete m_content;
    m_content = content;
    m_control = control ? control : content;
    layout()->addWidget(content);
    // Focus given to the pane lands on the list control.
    setFocusProxy(m_control);
    m_control->installEventFilter(this);
}

void CPaneView::WatchControl(QWidget* control)
{
    m_watched.append(control);
    control->installEventFilter(this);
}

bool CPaneView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control || m_watched.contains(watched)) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Set before the signal, so that a slot reading HasFocusFlag gets true.
            m_hasFocus = true;
            emit Activated();
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
                && reason != Qt::MenuBarFocusReason)
                m_hasFocus = false;
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease: emit Activated(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
