/*
 * Sets up a toolbar with one drop-down button, Cmd::Go.
 */
#include "app/frame/CGoToolBar.h"

#include "app/frame/CommandIds.h"

CGoToolBar::CGoToolBar(QWidget* parent)
    : CMainToolBar(1056, {{0, Cmd::Go, TBSTYLE_DROPDOWN}}, parent)
{
    setObjectName(QStringLiteral("GoToolBar"));
}
