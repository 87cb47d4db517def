#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QSizeGrip;
class QWidget;

// Makes an existing window resizable and moves and stretches chosen child
// widgets in proportion when its size changes. Each child gets four parts
// of the scale (100 by default): how much of a change in width moves its
// left edge and widens it, and how much of a change in height moves its top
// and heightens it. Fractions of a pixel are carried over, so many small
// changes add up exactly. A plain object that lives beside its window.
class CResizeCtrl : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    // One child for Add(list): found by object name among the window's children.
    struct Entry {
        QString name;
        Parts parts;
    };

    CResizeCtrl();
    CResizeCtrl(QWidget* window, bool enable = true, int scale = 100);
    ~CResizeCtrl() override;

    // False when a window is managed already.
    bool Create(QWidget* window, bool enable = true, int scale = 100);
    void Destroy();

    // Enabling makes a fixed-size window resizable (keeping its size) and
    // starts following its size; disabling undoes both.
    bool SetEnabled(bool enable);
    bool IsEnabled() const { return m_enabled; }

    // Refused unless each part lies in 0..scale, left + width and top +
    // height do not exceed the scale, and the child is in the window.
    bool Add(QWidget* child, const Parts& parts);
    bool Add(const QString& childName, const Parts& parts);
    // Adds in order and stops at the first refusal; true when all were added.
    bool Add(const QList<Entry>& entries);
    bool Remove(QWidget* child);
    bool Remove(const QString& childName);

    // The smallest and largest size the window may be given; (-1, -1) unset.
    void SetMinimumTrackingSize(const QSize& size);
    void SetMaximumTrackingSize(const QSize& size);
    // The current size becomes the smallest.
    void SetMinimumTrackingSizeFromCurrent();
    QSize GetMinimumTrackingSize() const { return m_minimum; }
    QSize GetMaximumTrackingSize() const { return m_maximum; }

    void SetGripEnabled(bool enable);
    bool IsGripEnabled() const { return m_gripEnabled; }
    QRect GetInitialWindowRect() const { return m_initialRect; }

    // Spreads one change over a value with a part of `scale`; values that
    // are sizes stop at 0 and keep the shortfall in the remainder.
    static void Distribute(int change, int part, int scale, bool isSize, int& value, int& remainder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        Parts parts;
        Parts remainders;
    };

    void Relayout(const QSize& size);
    void PlaceGrip();
    void ApplyTrackingSizes();
    bool Accepts(const Parts& parts) const;

    QPointer<QWidget> m_window;
    bool m_wasSizable = true;
    QSize m_fixedSize;
    bool m_enabled = false;
    int m_scale = 100;
    QSize m_lastSize;
    QList<Control> m_controls;
    QSize m_minimum{-1, -1};
    QSize m_maximum{-1, -1};
    bool m_relayout = false;
    bool m_gripEnabled = false;
    QPointer<QSizeGrip> m_grip;
    QRect m_initialRect;
};
