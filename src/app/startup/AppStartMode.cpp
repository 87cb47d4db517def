/*
 * Compares the first argument with three fixed switches to choose the start command; no argument,
 * or one that matches none, leaves the normal mode with no list file.
 */
#include "app/startup/AppStartMode.h"

StartCommand ParseShellInvokeCommandLine(const QStringList& arguments)
{
    StartCommand command;
    if (arguments.size() < 2)
        return command;

    const QString& first = arguments.at(1);
    // Used by the two list modes alone: a path after the settings switch is dropped.
    const QString listFile = arguments.size() > 2 ? arguments.at(2) : QString();
    if (first == QLatin1String("VelmoraExt_ShlInvoke_FileList_OneToOne"))
        command = {AppStartMode::ListOneToOne, listFile};
    else if (first == QLatin1String("VelmoraExt_ShlInvoke_FileList_AllToOne"))
        command = {AppStartMode::ListAllToOne, listFile};
    else if (first == QLatin1String("VelmoraExt_ShlInvoke_PDFSettings"))
        command.mode = AppStartMode::SettingsOnly;
    return command;
}
