/*
 * Starts a program through posix_spawn and follows it until it is reaped. The constructor turns
 * the options into file actions and attributes for the child, and keeps the pid only if the spawn
 * succeeds. waitForEnd polls that pid and records how it ended, which the destructor relies on to
 * tell whether a child still has to be killed and reaped.
 */
#include "SpawnedProgram.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

std::vector<QByteArray> bytesOf(const QStringList& texts)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        bytes.push_back(QFile::encodeName(text));
    return bytes;
}

// The pointers borrow from `bytes`, which must outlive them unchanged. The closing null ends the
// array for posix_spawn: two texts give three pointers.
std::vector<char*> pointersTo(std::vector<QByteArray>& bytes)
{
    std::vector<char*> pointers;
    pointers.reserve(bytes.size() + 1);
    for (QByteArray& text : bytes)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

SpawnedProgram::SpawnedProgram(const QString& program, const QStringList& arguments, const Options& options)
    : m_ownGroup(options.ownGroup)
{
    std::vector<QByteArray> argv = bytesOf(QStringList{program} + arguments);
    std::vector<QByteArray> envp = bytesOf(options.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray workingDir = QFile::encodeName(options.workingDir);
    const QByteArray errorFile = QFile::encodeName(options.errorFile);
    // File actions run in the child in the order added, so a relative error file is resolved in
    // the new working directory.
    if (!workingDir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.constData());
    if (!errorFile.isEmpty() && !options.closed.contains(2))
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (const int fd : options.closed)
        posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a group numbered as the child's own pid, so a kill of -m_pid reaches it.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv.front().constData(), &actions, &attributes, pointersTo(argv).data(),
                      pointersTo(envp).data())
        == 0)
        m_pid = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

SpawnedProgram::~SpawnedProgram()
{
    if (m_pid > 0 && !m_ended)
        waitForEnd(0);
    // What it started and left behind goes with it.
    if (m_pid > 0 && m_ownGroup)
        ::kill(-m_pid, SIGKILL);
}

bool SpawnedProgram::waitForEnd(int ms)
{
    if (m_pid <= 0 || m_ended)
        return m_ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    // Asked before the deadline is checked, so even 0 ms notices a program that has already ended.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_ownGroup ? -m_pid : m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_ended = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_ended = true;
    // Exit code 3 gives 3 and signal 0; an end by SIGTERM gives -1 and 15.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}
