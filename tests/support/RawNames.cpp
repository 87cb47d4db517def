/*
 * Joins, renames, links, lists and deletes files whose names are raw bytes, and runs programs with
 * raw byte arguments. LocalFileName turns the QString form of such a name into the bytes that
 * system calls take, and back. For the PDF readers, which are given QString paths, a file first
 * gets a hard link under a plain name.
 */
#include "RawNames.h"

#include "platform/LocalFileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

// Empties the folder but keeps the folder itself, which is level 0 of the walk. FTW_DEPTH visits
// contents before their folder, so rmdir finds it empty; FTW_PHYS does not follow symbolic links,
// so the link goes and its target stays.
RawNames::Sweeper::~Sweeper()
{
    const auto remove = [](const char* path, const struct stat*, int type, struct FTW* at) {
        if (at->level == 0)
            return 0;
        // A result other than 0 ends the walk, so whatever comes after a failed removal stays.
        return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    };
    ::nftw(LocalFileName::Encode(m_folder).constData(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

QString RawNames::join(const QString& folder, const QByteArray& name)
{
    return folder + u'/' + LocalFileName::Decode(name);
}

// An existing target file is replaced. The rename fails when the two paths are on different file
// systems.
bool RawNames::moveTo(const QString& from, const QString& target)
{
    return ::rename(LocalFileName::Encode(from).constData(), LocalFileName::Encode(target).constData()) == 0;
}

bool RawNames::exists(const QString& path)
{
    return LocalFileName::Exists(path);
}

QString RawNames::asciiAlias(const QString& path, const QString& folder, const QString& aliasName)
{
    const QString alias = folder + u'/' + aliasName;
    // link() fails if the name is taken, so an alias left by an earlier call has to go first. Both
    // folders must be on one file system for a hard link.
    QFile::remove(alias);
    return ::link(LocalFileName::Encode(path).constData(), QFile::encodeName(alias).constData()) == 0 ? alias
                                                                                                      : QString();
}

int RawNames::checkedPageCount(const QString& pdf, const QString& scratchFolder)
{
    const QString alias = asciiAlias(pdf, scratchFolder, QStringLiteral("checked.pdf"));
    if (alias.isEmpty())
        return -1;
    QString report;
    // A failed check is recorded in the running test, but the pages are still counted.
    EXPECT_TRUE(PdfCheck::qpdfCheck(alias, &report)) << report.toStdString();
    return PdfCheck::pageCount(alias);
}

QStringList RawNames::entries(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(LocalFileName::Encode(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(LocalFileName::Decode(name));
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the list comparable.
    names.sort();
    return names;
}

// Uses posix_spawn so that the arguments reach the program byte for byte. Output goes to files and
// not pipes, so the program cannot block on a full pipe while the loop below only polls. The exit
// code stays -1 on a failed start, a signal or a timeout.
PdfCheck::ToolResult RawNames::run(const QString& program, const QList<QByteArray>& arguments,
                                   const QProcessEnvironment& environment, const QString& workingDir, int seconds)
{
    PdfCheck::ToolResult result;
    QTemporaryDir outputs;
    const QByteArray out = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    const QByteArray programBytes = QFile::encodeName(program);
    // These are pointers into the byte arrays, which must stay alive and unchanged until the
    // spawn.
    std::vector<char*> argv{const_cast<char*>(programBytes.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    QList<QByteArray> envBytes;
    for (const QString& entry : environment.toStringList())
        envBytes.append(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (const QByteArray& entry : envBytes)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray dir = QFile::encodeName(workingDir);
    if (!workingDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, programBytes.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns 0 while the program still runs, so the loop looks again every 20 ms
        // until the deadline.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Read after a timeout too, so what the program wrote before it was killed is still returned.
    QFile outFile(QString::fromLocal8Bit(out));
    QFile errFile(QString::fromLocal8Bit(err));
    if (outFile.open(QIODevice::ReadOnly))
        result.out = outFile.readAll();
    if (errFile.open(QIODevice::ReadOnly))
        result.err = errFile.readAll();
    return result;
}
