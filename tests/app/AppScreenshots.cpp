// Pictures of the main window for review and for the manual.
// Built into velmora_app_screenshots, which ctest does not run; run it with
// VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "CAboutDlg.h"
#include "CFolderToolBar.h"
#include "CMainFrame.h"
#include "CMainMenu.h"
#include "CPDFBuildToolBar.h"
#include "CGoToolBar.h"
#include "CPaneLayout.h"
#include "CommandIds.h"
#include "Screenshots.h"
#include "TempProfile.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Screenshots::save;

class AppScreenshots : public ScreenshotTest
{
protected:
    TempProfile profile;
};

QMenu* topMenu(CMainFrame& frame, const QString& title)
{
    for (QAction* action : frame.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

TEST_F(AppScreenshots, MainWindowLayouts)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    save(&frame, QStringLiteral("main-window-full"));
    frame.RunCommand(Cmd::BrowserOnly);
    save(&frame, QStringLiteral("main-window-browser-only"));
    frame.RunCommand(Cmd::ListOnly);
    save(&frame, QStringLiteral("main-window-list-only"));
    frame.RunCommand(Cmd::FullMode);
    frame.RunCommand(Cmd::ShowFoldersTree);
    save(&frame, QStringLiteral("main-window-tree-hidden"));
}

TEST_F(AppScreenshots, ToolBarTextOptions)
{
    const QList<QPair<ToolBarTextOptions, QString>> options{
        {toTextLabels, "main-toolbars-text-labels"},
        {toTextOnRight, "main-toolbars-selective-text-on-right"},
        {toNoTextLabels, "main-toolbars-no-text-labels"}};
    CMainFrame frame;
    frame.resize(1000, 500);
    frame.show();
    for (const auto& [option, name] : options) {
        frame.GetBuildToolBar()->SetTextOptions(option);
        frame.GetFolderToolBar()->SetTextOptions(option);
        frame.GetGoToolBar()->SetTextOptions(option);
        QApplication::processEvents();
        QWidget* bar = frame.centralWidget()->layout()->itemAt(0)->widget();
        save(bar, name);
    }
}

TEST_F(AppScreenshots, MenusAndAbout)
{
    CMainFrame frame;
    frame.show();
    for (const auto& [title, name] : {std::pair{QStringLiteral("&Tools"), QStringLiteral("menu-tools")},
                                      std::pair{QStringLiteral("&View"), QStringLiteral("menu-view")},
                                      std::pair{QStringLiteral("&Options"), QStringLiteral("menu-options")}}) {
        QMenu* menu = topMenu(frame, title);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0));
        save(menu, name);
        menu->hide();
    }
    QToolButton* go = frame.GetGoToolBar()->ButtonWidget(Cmd::Go);
    ASSERT_NE(go, nullptr);
    QMenu* drives = go->menu();
    ASSERT_NE(drives, nullptr);
    drives->popup(QPoint(0, 0));
    save(drives, QStringLiteral("menu-go-drives"));
    drives->hide();
    CAboutDlg about(&frame);
    about.show();
    save(&about, QStringLiteral("about"));
}
