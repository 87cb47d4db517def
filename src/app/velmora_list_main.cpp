// velmora-list: what the file-manager menus run. It writes the selected
// files into a list file, starts the program on it, waits, removes the
// list file and ends with the program's exit code.
//
//   velmora-list one-to-one|all-to-one [--] FILE...
//   velmora-list settings
//
// The names are taken from the command line as its bytes, before Qt sees
// it: Qt would take names such as "-qmljsdebugger=..." as its own options,
// and would turn bytes that are not UTF-8 into U+FFFD.

#include "CShellInvokeListWriter.h"
#include "LocalFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int usage()
{
    std::fputs("usage: velmora-list one-to-one|all-to-one [--] FILE...\n       velmora-list settings\n", stderr);
    return 2;
}

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora"));
}

int runProgram(const QStringList& arguments)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(programPath(), arguments);
    if (!program.waitForStarted(-1)) {
        std::fprintf(stderr, "velmora-list: cannot start %s: %s\n", qPrintable(programPath()),
                     qPrintable(program.errorString()));
        return 1;
    }
    program.waitForFinished(-1);
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : 1;
}

QString workingFolder()
{
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? LocalFileName::Decode(folder.get()) : QString();
}

int buildFromList(CShellInvokeListWriter::Mode mode, const QStringList& names)
{
    QStringList paths;
    const QString here = workingFolder();
    for (const QString& name : names)
        paths.append(name.startsWith(u'/') ? name : here + u'/' + name);
    const QByteArray contents = CShellInvokeListWriter::Compose(mode, paths);

    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString error;
    const QString listFile = CShellInvokeListWriter::WriteTemporary(folder, contents, error);
    if (listFile.isEmpty()) {
        std::fprintf(stderr, "velmora-list: cannot write the list file in %s: %s\n", qPrintable(folder),
                     qPrintable(error));
        return 1;
    }
    const QString modeSwitch = mode == CShellInvokeListWriter::Mode::AllToOne
                                   ? QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne")
                                   : QStringLiteral("VelmoraExt_ShlInvoke_FileList_OneToOne");
    const int code = runProgram({modeSwitch, listFile});
    QFile::remove(listFile);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(LocalFileName::Decode(argv[i]));
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    if (arguments.isEmpty())
        return usage();
    const QString mode = arguments.takeFirst();
    if (mode == QStringLiteral("settings"))
        return runProgram({QStringLiteral("VelmoraExt_ShlInvoke_PDFSettings")});
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--"))
        arguments.removeFirst();
    if (arguments.isEmpty())
        return usage();
    if (mode == QStringLiteral("one-to-one"))
        return buildFromList(CShellInvokeListWriter::Mode::OneToOne, arguments);
    if (mode == QStringLiteral("all-to-one"))
        return buildFromList(CShellInvokeListWriter::Mode::AllToOne, arguments);
    return usage();
}
