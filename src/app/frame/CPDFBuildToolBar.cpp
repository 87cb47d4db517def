/*
 * Hands the base class five buttons, images 0 to 4, and two separators with command 0. Only
 * BuildButton has the drop-down style; CMainMenu::FillDropDown has a menu for that command.
 */
#include "app/frame/CPDFBuildToolBar.h"

#include "app/frame/CommandIds.h"

CPDFBuildToolBar::CPDFBuildToolBar(QWidget* parent)
    : CMainToolBar(1026,
                   {{0, Cmd::LoadSettings, TBSTYLE_BUTTON},
                    {1, Cmd::SaveSettings, TBSTYLE_BUTTON},
                    {-1, 0, 0},
                    {2, Cmd::BuildButton, TBSTYLE_DROPDOWN},
                    {3, Cmd::Settings, TBSTYLE_BUTTON},
                    {-1, 0, 0},
                    {4, Cmd::HelpButton, TBSTYLE_BUTTON}},
                   parent)
{
    setObjectName(QStringLiteral("PDFBuildToolBar"));
}
