#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// The up and down arrows beside a number field. They only report the
// step (+1 up, -1 down); the page decides what the field then shows, so
// a step may leave the field's valid range, which its check then refuses.
class CSpinArrows : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinArrows(QWidget* parent = nullptr);

    void SetStepHandler(std::function<void(int step)> handler) { m_handler = std::move(handler); }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

private:
    QToolButton* m_up;
    QToolButton* m_down;
    std::function<void(int)> m_handler;
};
