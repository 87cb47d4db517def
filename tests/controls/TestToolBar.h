/*
 * Builds a small toolbar with five shown commands, two separators and one command that starts
 * hidden, ready for use once constructed. The command ids tie the parts together: they key the
 * texts, identify the buttons and come back from Commands(), which lets a test compare a bar's
 * present order with an expected list.
 */
#pragma once

// A toolbar shaped like the program's build toolbar, for the tests of the
// toolbar, its popup, dialog and rebar.

#include "controls/toolbars/CStringTable.h"
#include "controls/toolbars/CToolBarEx.h"

#include <QSet>

namespace TestBar {

enum Command {
    Load = 3030,
    Save = 3032,
    Build = 1042,
    Settings = 1044,
    Help = 1046,
    Extra = 1048, // offered in the customise dialog only
};

inline void RegisterStrings()
{
    // The command id is the key, and a newline parts the longer description from the short name.
    CStringTable::Set(Load, QStringLiteral("Load Settings\nLoad Settings"));
    CStringTable::Set(Save, QStringLiteral("Save Settings\nSave Settings"));
    CStringTable::Set(Build, QStringLiteral("Build selected files to PDF\nBuild"));
    CStringTable::Set(Settings, QStringLiteral("Settings\nSettings"));
    CStringTable::Set(Help, QStringLiteral("Help\nHelp"));
    CStringTable::Set(Extra, QStringLiteral("Refresh the list\nRefresh"));
}

inline ToolBarButtonInfo Button(int image, int command, quint8 style = TBSTYLE_BUTTON, quint8 shown = 1)
{
    ToolBarButtonInfo b;
    b.image = image;
    b.command = command;
    b.state = TBSTATE_ENABLED;
    b.style = style;
    b.shown = shown;
    return b;
}

inline ToolBarButtonInfo Separator()
{
    ToolBarButtonInfo b;
    b.image = 0;
    b.style = TBSTYLE_SEP;
    return b;
}

inline QList<ToolBarButtonInfo> Table()
{
    // The first number indexes the image list loaded in Init(), so the two orders must match: 2 is
    // build.svg and 5 is refresh.svg.
    return {Button(0, Load),     Button(1, Save), Separator(),     Button(2, Build, TBSTYLE_DROPDOWN),
            Button(3, Settings), Separator(),     Button(4, Help), Button(5, Extra, TBSTYLE_BUTTON, 0)};
}

// Only Build keeps its label in "Selective text on right".
class Bar : public CToolBarEx
{
public:
    explicit Bar(QWidget* parent = nullptr)
        : CToolBarEx(parent)
    {
        Create(parent, 1028);
        SetAdjustable(true);
        // A virtual call made in a constructor reaches this class's Init(), not an override in a
        // class derived from it.
        Init();
    }

    void Init() override
    {
        RegisterStrings();
        LoadTrueColorImages(
            QStringList{QStringLiteral(":/toolbars/load-settings.svg"), QStringLiteral(":/toolbars/save-settings.svg"),
                        QStringLiteral(":/toolbars/build.svg"), QStringLiteral(":/toolbars/settings.svg"),
                        QStringLiteral(":/toolbars/help.svg"), QStringLiteral(":/toolbars/refresh.svg")},
            qRgb(255, 0, 255));
        SetButtons(Table(), toTextOnRight);
    }

    bool HasButtonText(int command) const override { return command == Build; }
};

inline QList<int> Commands(const CToolBarEx& bar)
{
    QList<int> commands;
    // Separators are written as 0, whatever their command field holds. A bar with the first seven
    // entries of Table() gives 3030, 3032, 0, 1042, 1044, 0, 1046.
    for (const ToolBarButtonInfo& b : bar.BarButtons())
        commands.append(b.IsSeparator() ? 0 : b.command);
    return commands;
}

} // namespace TestBar
