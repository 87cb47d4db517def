/*
 * Watches one window through an event filter and shares each change of its size out among
 * registered child widgets. Create binds the window, Add registers children with their parts, and
 * SetEnabled installs or removes the filter. Each resize event runs Relayout, which compares the
 * new size with the last one and lets Distribute turn the difference into whole pixels plus a
 * remainder kept per child and edge. Window, children and grip are held by QPointer, so their
 * deletion elsewhere shows up as null.
 */
#include "controls/layout/CResizeCtrl.h"

#include <QEvent>
#include <QSizeGrip>
#include <QWidget>

CResizeCtrl::CResizeCtrl() = default;

CResizeCtrl::CResizeCtrl(QWidget* window, bool enable, int scale)
{
    Create(window, enable, scale);
}

CResizeCtrl::~CResizeCtrl()
{
    Destroy();
}

bool CResizeCtrl::Create(QWidget* window, bool enable, int scale)
{
    if (m_window || !window || scale <= 0)
        return false;
    m_window = window;
    m_scale = scale;
    // Equal limits mean a fixed size. This must be read before SetEnabled lifts the limits, or a
    // fixed window would pass for a resizable one.
    m_wasSizable = window->minimumSize() != window->maximumSize();
    if (enable)
        SetEnabled(true);
    else
        m_initialRect = window->geometry();
    return true;
}

void CResizeCtrl::Destroy()
{
    SetEnabled(false);
    m_controls.clear();
    m_window = nullptr;
}

bool CResizeCtrl::SetEnabled(bool enable)
{
    // Asking for the state already in force changes nothing and only reports whether there is a
    // window.
    if (!m_window || enable == m_enabled)
        return m_window != nullptr;
    m_enabled = enable;
    if (enable) {
        m_initialRect = m_window->geometry();
        if (!m_wasSizable) {
            m_fixedSize = m_window->size();
            m_window->setMinimumSize(0, 0);
            m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        // The limits may resize the window at once. They are applied before the size is recorded
        // and the filter installed, so the children do not move for that first adjustment.
        ApplyTrackingSizes();
        m_lastSize = m_window->size();
        m_window->installEventFilter(this);
        PlaceGrip();
    } else {
        m_window->removeEventFilter(this);
        delete m_grip;
        if (!m_wasSizable)
            m_window->setFixedSize(m_window->size());
    }
    return true;
}

bool CResizeCtrl::Accepts(const Parts& p) const
{
    auto inScale = [this](int part) { return part >= 0 && part <= m_scale; };
    // A child's right edge moves by left + width parts, so the sum limit keeps it from moving
    // further than the window's edge. With scale 100, 50 + 50 passes and 60 + 50 is refused.
    return inScale(p.left) && inScale(p.top) && inScale(p.width) && inScale(p.height) && p.left + p.width <= m_scale
           && p.top + p.height <= m_scale;
}

bool CResizeCtrl::Add(QWidget* child, const Parts& parts)
{
    if (!m_window || !child || !m_window->isAncestorOf(child) || !Accepts(parts))
        return false;
    // Adding a child again replaces its parts and drops its old remainders, so no child is moved
    // twice per resize.
    Remove(child);
    m_controls.append(Control{child, parts, Parts{}});
    return true;
}

bool CResizeCtrl::Add(const QString& childName, const Parts& parts)
{
    return m_window && Add(m_window->findChild<QWidget*>(childName), parts);
}

bool CResizeCtrl::Add(const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        // An empty name ends the list early and counts as success. After a refusal, the entries
        // before it stay registered.
        if (entry.name.isEmpty())
            break;
        if (!Add(entry.name, entry.parts))
            return false;
    }
    return true;
}

bool CResizeCtrl::Remove(QWidget* child)
{
    return m_controls.removeIf([child](const Control& c) { return c.widget == child; }) > 0;
}

bool CResizeCtrl::Remove(const QString& childName)
{
    return m_window && Remove(m_window->findChild<QWidget*>(childName));
}

void CResizeCtrl::SetMinimumTrackingSize(const QSize& size)
{
    m_minimum = size;
    ApplyTrackingSizes();
}

void CResizeCtrl::SetMaximumTrackingSize(const QSize& size)
{
    m_maximum = size;
    ApplyTrackingSizes();
}

void CResizeCtrl::SetMinimumTrackingSizeFromCurrent()
{
    if (m_window)
        SetMinimumTrackingSize(m_window->size());
}

void CResizeCtrl::ApplyTrackingSizes()
{
    // While disabled the sizes are only stored; SetEnabled(true) comes back here to apply them.
    if (!m_window || !m_enabled)
        return;
    if (m_minimum.isValid())
        m_window->setMinimumSize(m_minimum);
    if (m_maximum.isValid())
        m_window->setMaximumSize(m_maximum);
}

void CResizeCtrl::SetGripEnabled(bool enable)
{
    m_gripEnabled = enable;
    if (!enable)
        delete m_grip;
    // Does nothing after a disable, since PlaceGrip checks m_gripEnabled first.
    PlaceGrip();
}

void CResizeCtrl::PlaceGrip()
{
    if (!m_window || !m_enabled || !m_gripEnabled)
        return;
    if (!m_grip) {
        m_grip = new QSizeGrip(m_window);
        m_grip->show();
    }
    const QSize size = m_grip->sizeHint();
    m_grip->setGeometry(QRect(QPoint(m_window->width() - size.width(), m_window->height() - size.height()), size));
    m_grip->raise();
}

// Works in units of 1/scale pixel. With part 50 of 100, a change of 3 gives 150: one pixel and
// remainder 50. The next 3 gives 200: two pixels, remainder 0, so 6 in all yields 3. Negative
// changes mirror this, as division truncates towards 0. `scale` must not be 0, which Create
// ensures.
void CResizeCtrl::Distribute(int change, int part, int scale, bool isSize, int& value, int& remainder)
{
    if (part <= 0)
        return;
    // A sum of 0 still clears the remainder: a change that only makes up a
    // shortfall is used up, not carried again.
    const int t = change * part + remainder;
    value += t / scale;
    remainder = t % scale;
    // A size of 10 with part 100 of 100 and change -30 would reach -20; it becomes 0 with
    // remainder -2000. A later +30 gives 3000 - 2000 = 1000, and the size is 10 again.
    if (isSize && value < 0) {
        remainder = value * scale + t % scale;
        value = 0;
    }
}

void CResizeCtrl::Relayout(const QSize& size)
{
    // The size is recorded even with no children, so one added later moves only by later changes.
    // The flag stops a resize caused by the loop below from starting a second pass.
    if (m_relayout || size == m_lastSize || m_controls.isEmpty()) {
        m_lastSize = size;
        return;
    }
    m_relayout = true;
    const int dx = size.width() - m_lastSize.width();
    const int dy = size.height() - m_lastSize.height();
    for (Control& c : m_controls) {
        if (!c.widget)
            continue;
        // Read afresh in window coordinates, because an earlier pass of the loop may have moved
        // the parent. A nested child's own parts therefore add to its parent's movement.
        QRect r(c.widget->parentWidget()->mapTo(m_window, c.widget->pos()), c.widget->size());
        int left = r.left(), top = r.top(), width = r.width(), height = r.height();
        Distribute(dx, c.parts.left, m_scale, false, left, c.remainders.left);
        Distribute(dx, c.parts.width, m_scale, true, width, c.remainders.width);
        Distribute(dy, c.parts.top, m_scale, false, top, c.remainders.top);
        Distribute(dy, c.parts.height, m_scale, true, height, c.remainders.height);
        const QRect moved(c.widget->parentWidget()->mapFrom(m_window, QPoint(left, top)), QSize(width, height));
        if (moved != c.widget->geometry())
            c.widget->setGeometry(moved);
    }
    m_lastSize = size;
    m_relayout = false;
}

bool CResizeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // The window already has its new size when this event arrives. The grip follows the
        // children so that it is raised above them.
        Relayout(m_window->size());
        PlaceGrip();
    }
    return QObject::eventFilter(watched, event);
}
