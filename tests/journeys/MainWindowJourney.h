#pragma once

#include "TempDir.h"
#include "TempProfile.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class CFileBrowser;
class CMainFrame;
class CPDFSettingsPropertySheet;
class CSettingsSheetHost;
class QAbstractItemView;
class QAction;
class QMenu;

// The folder a journey browses: photos and a PDF, a folder with a long
// name, one with a name that begins a longer one, an empty folder and a
// deep chain of folders.
class JourneyFolder
{
public:
    JourneyFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // The deepest folder of the chain.
    QString deepFolder() const;

private:
    TempDir m_dir;
};

// The main window as the program's main builds it (the settings sheet,
// its host, the window restored from a fresh profile as at a normal
// start), shown and active, with Home standing for the journey folder.
class MainWindowJourney : public testing::Test
{
protected:
    MainWindowJourney();
    ~MainWindowJourney() override;

    CMainFrame& window() const { return *m_frame; }
    CFileBrowser& browser() const;
    CPDFSettingsPropertySheet& sheet() const { return *m_sheet; }
    // The list view the current view mode shows.
    QAbstractItemView* listView() const;

    // Waits until the window shows `folder`, whole and in order.
    bool showing(const QString& folder) const;
    // Makes the main window the active one, as a user would by a click on it.
    bool bringToFront();
    // Types a folder's path into the address field (Delete takes off a
    // completion from the history) and clicks Go; waits until it is shown.
    bool openByAddress(const QString& folder);
    QStringList selectedNames() const;
    // Clicks a row of the list (with Ctrl to add it to the selection).
    void clickRow(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens a menu of the menu bar with a click on its title and chooses
    // the item with this text with a click on it.
    void chooseFromMenuBar(const QString& title, const QString& item);
    // Opens a toolbar button's drop-down with a click on its arrow and
    // chooses the item with this text with a click on it.
    void chooseFromDropDown(int command, const QString& item);

    TempProfile profile;
    JourneyFolder folder;

private:
    std::unique_ptr<CPDFSettingsPropertySheet> m_sheet;
    std::unique_ptr<CSettingsSheetHost> m_host;
    std::unique_ptr<CMainFrame> m_frame;
};

// The item of a menu with this text (mnemonics and shortcut left out).
QAction* menuItem(QMenu* menu, const QString& text);

// Texts in the journeys' failure messages.
void PrintTo(const QString& text, std::ostream* out);
