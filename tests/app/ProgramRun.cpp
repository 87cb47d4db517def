/*
 * Gives a test a private set of folders and an environment naming them, starts programs in it, and
 * looks at running processes from outside. The constructor fills the environment, and a run hands
 * it to the child, so a value set or removed by a test counts only for programs started later. The
 * static helpers need no instance: they take a pid or a QProcess and read /proc or ask a tool, so
 * they also serve programs a test starts itself.
 */
#include "ProgramRun.h"

#include "FolderWatches.h"

#include "EventWait.h"
#include "ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

ProgramRun::ProgramRun()
    : m_env(QProcessEnvironment::systemEnvironment())
{
    for (const char* folder : {"config", "data", "runtime", "tmp"})
        m_home.makeDir(QString::fromLatin1(folder));
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this when it
    // looks the folder up.
    QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
    m_env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
    // The rest of the environment is inherited, so a value set for the test process itself would
    // otherwise reach each program run here.
    m_env.remove(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"));
}

QString ProgramRun::ProfilePath() const
{
    return ConfigHome() + QStringLiteral("/Dornwick Software/Velmora PDF Manager (Lite Edition).conf");
}

PdfCheck::ToolResult ProgramRun::Run(const QString& program, const QStringList& arguments, const QString& workingDir,
                                     int seconds) const
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    PdfCheck::ToolResult result;
    // Also false when the program could not be started; the kill then does nothing and the result
    // holds no output.
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        result.err = process.readAllStandardError();
        return result;
    }
    // A crash gives no meaningful exit code, so it reads as -1, like a hang.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

PdfCheck::ToolResult ProgramRun::Velmora(const QStringList& arguments) const
{
    return Run(QStringLiteral(VELMORA_BINARY), arguments);
}

QString ProgramRun::WritePhotosAndList(const TempDir& folder, int count, const QString& destination)
{
    QByteArray names;
    for (int k = 0; k < count; ++k) {
        const QString name = QStringLiteral("%1.jpg").arg(k);
        EXPECT_TRUE(ImageFixtures::writeImage(folder.filePath(name), ImageFixtures::pattern(120, 80, k), "JPEG"));
        // Names go in as the file system's bytes, one per CRLF line; with count 2 the list ends in
        // 0.jpg and 1.jpg.
        names += QFile::encodeName(name) + "\r\n";
    }
    return folder.writeFile(QStringLiteral("list.txt"), "<Destination PDF File>\r\n" + QFile::encodeName(destination)
                                                            + "\r\n<Building Mode>\r\nx\r\n<Current Folder>\r\n"
                                                            + QFile::encodeName(folder.path())
                                                            + "\r\n<Current Selected Files>\r\n" + names);
}

qint64 ProgramRun::WrittenInto(qint64 pid, const QString& folder, const QStringList& sources)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System keeps links whose target no longer resolves, such as those of deleted or
    // unnamed files.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        // For folder /t/x, the target /t/x/Album.pdf is compared as Album.pdf. The kernel gives
        // resolved paths, so `folder` must hold no symbolic link.
        if (!target.startsWith(folder + u'/') || sources.contains(target.mid(folder.size() + 1)))
            continue;
        struct stat status {
        };
        // Going through the descriptor's own entry reaches the open file even when no name leads
        // to it. An empty file gives 0, so callers test for >= 0.
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &status) == 0)
            return qint64(status.st_size);
    }
    return -1;
}

QStringList ProgramRun::VisibleWindows(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(kEventWaitMs);
    // One window id per line; empty as well when xdotool cannot be run.
    return QString::fromLocal8Bit(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool ProgramRun::EndsWithin(QProcess& process, int ms)
{
    // `process` must not have been seen to end before the call: waitForFinished returns false for
    // that too.
    if (process.waitForFinished(ms))
        return true;
    process.kill();
    process.waitForFinished();
    return false;
}

bool ProgramRun::HoldsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    // An exact comparison with the kernel's resolved path, so callers pass a canonical one. A
    // process that is gone lists no entries and gives false.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString& fd) { return QFileInfo(fds.filePath(fd)).symLinkTarget() == path; });
}

bool ProgramRun::Watches(qint64 pid, const QString& path)
{
    return FolderWatches::Watches(pid, path);
}
