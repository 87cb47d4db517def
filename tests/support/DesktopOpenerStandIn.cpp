/*
 * Writes a small xdg-open shell script into a temporary folder and puts that folder at the head of
 * PATH; the script appends its arguments to a log beside itself, which Opened reads and Forget
 * deletes.
 */
#include "DesktopOpenerStandIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace DesktopOpenerStandIn {

namespace {

const QTemporaryDir& folder()
{
    // Made at the first call and kept until the program exits, since PATH goes on naming it.
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-opener-XXXXXX"));
    return dir;
}

QString logPath()
{
    return folder().filePath(QStringLiteral("opened.log"));
}

} // namespace

bool Install()
{
    // Qt splits "launcher address" at blanks to run it.
    if (!folder().isValid() || folder().path().contains(QLatin1Char(' ')))
        return false;
    QFile script(folder().filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly)
        || script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.log\"\n") < 0)
        return false;
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder().path()) + ':' + qgetenv("PATH"));
    return true;
}

QStringList Opened()
{
    QFile log(logPath());
    // There is no log before the first open or just after Forget, which counts as nothing opened.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Forget()
{
    QFile::remove(logPath());
}

} // namespace DesktopOpenerStandIn
