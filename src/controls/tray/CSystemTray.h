#pragma once

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

// One icon in the desktop's notification area: shown, hidden, animated,
// with a tool tip, a popup menu and a default command for a double click.
//
// Where the desktop has no notification area (and offscreen) Create()
// returns false, every change of the icon returns false and
// MinimiseToTray() falls back to an ordinary minimised window, so nothing
// ever becomes unreachable. GUI thread only.
class CSystemTray : public QObject
{
    Q_OBJECT

public:
    explicit CSystemTray(QObject* parent = nullptr);
    ~CSystemTray() override;

    static constexpr int TipLimit = 63; // characters of tip kept

    // Makes the icon; with `hidden` it is not shown until ShowIcon().
    // `menu` (not owned, may be null) is the popup of a right click; its
    // actions carry their command identifier as data().
    bool Create(const QString& tip, const QIcon& icon, QMenu* menu, bool hidden);

    bool AddIcon();
    bool RemoveIcon();
    bool HideIcon();
    bool ShowIcon();
    bool IsShown() const { return !m_hidden && !m_removed; }

    bool SetIcon(const QIcon& icon);
    QIcon GetIcon() const;
    bool SetTooltipText(const QString& tip);
    QString GetTooltipText() const;

    // The animation runs through `icons`, `delayMs` per icon, for
    // `periodSeconds` (0 and, read unsigned, -1 mean until stopped);
    // StopAnimation() puts back the icon shown before.
    bool SetIconList(const QList<QIcon>& icons);
    bool Animate(unsigned delayMs, int periodSeconds);
    bool ShowNextIcon();
    bool StopAnimation();
    bool IsAnimating() const;
    int CurrentIconIndex() const { return m_currentIcon; }

    // The default command of the popup: an action's command identifier,
    // or with `byPosition` the index of an action in the menu. Before the
    // first call the first action is the default.
    bool SetMenuDefaultItem(unsigned item, bool byPosition);
    // What a double click on the icon does: triggers the default command.
    // Returns false when there is no menu or no such item.
    bool ActivateDefaultItem();

    // Moves a whole window into the notification area and back. Without
    // a notification area the window is minimised and restored instead.
    static void MinimiseToTray(QWidget* window);
    static void MaximiseFromTray(QWidget* window);

    // Whether the desktop offers a notification area. Tests may pretend
    // either way; `available` < 0 goes back to asking the desktop.
    static bool IsTrayAvailable();
    static void SetTrayAvailableForTesting(int available);

    // The icons of a running build, drawn for this program.
    static QIcon BuildingIcon();
    static QList<QIcon> BuildingAnimationIcons();

private:
    void OnTimer();
    void OnActivated(int reason);
    QAction* DefaultAction() const;
    void ApplyDefaultItem();

    QSystemTrayIcon* m_tray = nullptr;
    QPointer<QMenu> m_menu;
    QIcon m_icon;
    QString m_tip;
    bool m_enabled = false;
    bool m_hidden = true;
    bool m_removed = true;
    QList<QIcon> m_iconList;
    QTimer* m_timer = nullptr;
    int m_currentIcon = 0;
    QDateTime m_animationStart;
    quint32 m_animationPeriod = 0;
    QIcon m_savedIcon;
    bool m_hasSavedIcon = false;
    unsigned m_defaultItem = 0;
    bool m_defaultByPosition = true;
};
