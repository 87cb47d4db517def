#pragma once

#include <QToolButton>

class CToolBarEx;

// One button of a CToolBarEx. It asks its bar for the tip to show and
// elides its label when the bar limits the button's width.
class CToolBarButton : public QToolButton
{
public:
    CToolBarButton(CToolBarEx* bar, int command);

    int Command() const { return m_command; }

protected:
    bool event(QEvent* event) override;
    void initStyleOption(QStyleOptionToolButton* option) const override;

private:
    CToolBarEx* m_bar;
    int m_command;
};
