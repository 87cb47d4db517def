#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>

ProgramRun::ProgramRun()
    : m_env(QProcessEnvironment::systemEnvironment())
{
    for (const char* folder : {"config", "data", "runtime", "tmp"})
        m_home.makeDir(QString::fromLatin1(folder));
    QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
    m_env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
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
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished();
        result.err = process.readAllStandardError();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

PdfCheck::ToolResult ProgramRun::Velmora(const QStringList& arguments) const
{
    return Run(QStringLiteral(VELMORA_BINARY), arguments);
}
