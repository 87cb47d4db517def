#pragma once

#include <QPointer>
#include <QWidget>

// One pane of the main window's splitters: a place that holds the pane's
// content (the browser's tree or list widget) and knows which control of
// it is the list that takes the keyboard focus. Until the content is set
// it shows an empty list.
//
// The has-focus flag follows the list control's focus; a focus lost to a
// menu, a popup or another window keeps it, so a command chosen from a
// menu still knows which list the user was in.
class CPaneView : public QWidget
{
    Q_OBJECT

public:
    explicit CPaneView(QWidget* parent = nullptr);

    // Puts `content` into the pane (which takes it over) with `control`
    // as its list control (the content itself when null).
    void SetContent(QWidget* content, QWidget* control = nullptr);
    // Watches one more control of the content for the focus flag (a
    // content with several views, shown one at a time).
    void WatchControl(QWidget* control);
    QWidget* Content() const { return m_content; }
    QWidget* ListControl() const { return m_control; }
    bool HasFocusFlag() const { return m_hasFocus; }
    void SetHasFocusFlag(bool hasFocus) { m_hasFocus = hasFocus; }

signals:
    // The list control gained the focus, was clicked or typed in.
    void Activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched;
    bool m_hasFocus = false;
};
