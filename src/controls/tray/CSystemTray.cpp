/*
 * Keeps an icon in the system tray, with its tip, context menu, default menu item and a timed
 * animation. Create decides whether the tray can be used; without it the setters for icon and tip
 * refuse and the getters return empty values. Icon and tip are stored here as well as in the tray
 * object, so changes made while the icon is hidden appear when AddIcon next shows it. The
 * animation swaps icons through SetIcon and puts the saved one back when it stops.
 */
#include "controls/tray/CSystemTray.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

static void initTrayResources()
{
    // The resources live in a static library; make sure they are registered.
    Q_INIT_RESOURCE(tray);
}

namespace {

// Negative asks the system; 0 or more overrides its answer.
int g_trayAvailable = -1;

} // namespace

CSystemTray::CSystemTray(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &CSystemTray::OnTimer);
}

CSystemTray::~CSystemTray()
{
    RemoveIcon();
    m_iconList.clear();
}

bool CSystemTray::IsTrayAvailable()
{
    if (g_trayAvailable >= 0)
        return g_trayAvailable != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CSystemTray::SetTrayAvailableForTesting(int available)
{
    g_trayAvailable = available;
}

bool CSystemTray::Create(const QString& tip, const QIcon& icon, QMenu* menu, bool hidden)
{
    m_enabled = IsTrayAvailable();
    if (!m_enabled)
        return false;
    m_icon = icon;
    m_tip = tip.left(TipLimit);
    m_menu = menu;
    // A second Create reuses the tray object, so the activated signal stays connected just once.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
    }
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_tip);
    m_tray->setContextMenu(m_menu);
    m_hidden = hidden;
    if (hidden)
        return true;
    return AddIcon();
}

bool CSystemTray::AddIcon()
{
    // An icon still in place is taken out first, so adding always starts from the removed state.
    if (!m_removed)
        RemoveIcon();
    if (m_enabled && m_tray) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(m_tip);
        m_tray->show();
        m_hidden = false;
        m_removed = false;
    }
    return !m_removed;
}

bool CSystemTray::RemoveIcon()
{
    if (!m_enabled || m_removed || !m_tray)
        return true;
    m_tray->hide();
    m_hidden = true;
    m_removed = true;
    return true;
}

bool CSystemTray::HideIcon()
{
    if (!m_enabled || m_removed || m_hidden)
        return true;
    // Hiding is done by removal, which sets both flags, so a later ShowIcon goes through its
    // m_removed branch.
    RemoveIcon();
    return m_hidden;
}

bool CSystemTray::ShowIcon()
{
    if (m_removed)
        return AddIcon();
    if (!m_hidden)
        return true;
    AddIcon();
    return !m_hidden;
}

bool CSystemTray::SetIcon(const QIcon& icon)
{
    if (!m_enabled)
        return false;
    m_icon = icon;
    if (IsShown())
        m_tray->setIcon(m_icon);
    return true;
}

QIcon CSystemTray::GetIcon() const
{
    return m_enabled ? m_icon : QIcon();
}

bool CSystemTray::SetTooltipText(const QString& tip)
{
    if (!m_enabled)
        return false;
    m_tip = tip.left(TipLimit);
    if (IsShown())
        m_tray->setToolTip(m_tip);
    return true;
}

QString CSystemTray::GetTooltipText() const
{
    return m_enabled ? m_tip : QString();
}

bool CSystemTray::SetIconList(const QList<QIcon>& icons)
{
    m_iconList = icons;
    return !m_iconList.isEmpty();
}

bool CSystemTray::Animate(unsigned delayMs, int periodSeconds)
{
    if (m_iconList.isEmpty())
        return false;
    // Must come before GetIcon below: it puts back the icon a running animation replaced.
    // Otherwise a frame of that animation would be saved and restored as the real icon.
    StopAnimation();
    m_currentIcon = 0;
    m_animationStart = QDateTime::currentDateTimeUtc();
    m_animationPeriod = static_cast<quint32>(periodSeconds);
    m_savedIcon = GetIcon();
    m_hasSavedIcon = true;
    m_timer->start(static_cast<int>(delayMs));
    return m_timer->isActive();
}

bool CSystemTray::ShowNextIcon()
{
    if (m_iconList.isEmpty())
        return false;
    // Steps before it shows, so an animation begins with image 1 and reaches image 0 after the
    // last one: with 16 images, 15 is followed by 0. A list of one image keeps showing image 0.
    m_currentIcon = (m_currentIcon + 1) % static_cast<int>(m_iconList.size());
    return SetIcon(m_iconList.at(m_currentIcon));
}

bool CSystemTray::StopAnimation()
{
    const bool wasRunning = m_timer->isActive();
    m_timer->stop();
    // The flag, not the timer, decides on the restore, so calling this with no animation leaves
    // the icon alone.
    if (m_hasSavedIcon)
        SetIcon(m_savedIcon);
    m_savedIcon = QIcon();
    m_hasSavedIcon = false;
    return wasRunning;
}

bool CSystemTray::IsAnimating() const
{
    return m_timer->isActive();
}

void CSystemTray::OnTimer()
{
    const qint64 ms = m_animationStart.msecsTo(QDateTime::currentDateTimeUtc());
    // Rounds to the nearest second: 2499 ms gives 2 and 2500 ms gives 3. As the test below is
    // strict, a period of 2 ends at the first tick from 2.5 seconds on.
    const qint64 elapsed = (ms + 500) / 1000;
    // -1 reads as about 136 years: like 0 it runs until stopped.
    if (m_animationPeriod > 0 && elapsed > static_cast<qint64>(m_animationPeriod))
        StopAnimation();
    else
        ShowNextIcon();
}

bool CSystemTray::SetMenuDefaultItem(unsigned item, bool byPosition)
{
    if (item == m_defaultItem && byPosition == m_defaultByPosition)
        return true;
    m_defaultItem = item;
    m_defaultByPosition = byPosition;
    ApplyDefaultItem();
    // False means that no item matches now. The choice is kept all the same and is looked up again
    // whenever the menu opens or the icon is double-clicked.
    return m_menu && DefaultAction();
}

QAction* CSystemTray::DefaultAction() const
{
    if (!m_menu)
        return nullptr;
    const QList<QAction*> actions = m_menu->actions();
    // Positions count separators as well: in a menu of item, separator, item, the second item is
    // at position 2. A position past the end gives null.
    if (m_defaultByPosition)
        return m_defaultItem < static_cast<unsigned>(actions.size()) ? actions.at(m_defaultItem) : nullptr;
    for (QAction* action : actions) {
        // An action without data reads as 0, so identifier 0 matches the first such item that is
        // not a separator.
        if (!action->isSeparator() && action->data().toUInt() == m_defaultItem)
            return action;
    }
    return nullptr;
}

void CSystemTray::ApplyDefaultItem()
{
    // A null action clears the mark, so an item that no longer matches does not stay the default.
    if (m_menu)
        m_menu->setDefaultAction(DefaultAction());
}

bool CSystemTray::ActivateDefaultItem()
{
    QAction* action = DefaultAction();
    if (!action)
        return false;
    // A disabled action ignores the trigger; true only says that a default item was found.
    action->trigger();
    return true;
}

void CSystemTray::OnActivated(int reason)
{
    if (reason == QSystemTrayIcon::Context) {
        // The owner's aboutToShow handlers update the items; the default
        // item is marked again each time the popup opens.
        ApplyDefaultItem();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        ActivateDefaultItem();
    }
}

void CSystemTray::MinimiseToTray(QWidget* window)
{
    if (!window)
        return;
    // A hidden window has no taskbar entry, so without a tray it is minimised instead and the user
    // can still reach it.
    if (IsTrayAvailable())
        window->hide();
    else
        window->showMinimized();
}

void CSystemTray::MaximiseFromTray(QWidget* window)
{
    if (!window)
        return;
    // show() would leave a minimised window minimised, while for a hidden one it keeps the earlier
    // state, such as maximised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

QIcon CSystemTray::BuildingIcon()
{
    initTrayResources();
    return QIcon(QStringLiteral(":/tray/building.svg"));
}

QList<QIcon> CSystemTray::BuildingAnimationIcons()
{
    initTrayResources();
    QList<QIcon> icons;
    // The number is padded to two digits: busy-00 to busy-15.
    for (int k = 0; k < 16; ++k)
        icons.append(QIcon(QStringLiteral(":/tray/busy-%1.svg").arg(k, 2, 10, QLatin1Char('0'))));
    return icons;
}
