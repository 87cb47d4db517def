#pragma once

#include <QString>
#include <QStringList>

// How the program was started: the shell extension starts it with a switch
// and, for the two list modes, the path of a list file.
enum class AppStartMode : int {
    Normal = 1424,
    ListOneToOne = 1426,
    ListAllToOne = 1428,
    SettingsOnly = 1430,
};

struct StartCommand {
    AppStartMode mode = AppStartMode::Normal;
    QString listFilePath; // set only in the two list modes
};

// Reads the start mode from the arguments (argument 0 is the program).
// The switch is compared exactly, case included; further arguments are
// ignored. A list switch without a path gives an empty list-file path.
StartCommand ParseShellInvokeCommandLine(const QStringList& arguments);

inline bool IsListMode(AppStartMode mode)
{
    return mode == AppStartMode::ListOneToOne || mode == AppStartMode::ListAllToOne;
}
