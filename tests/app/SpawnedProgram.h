#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A program started as the file manager or a terminal starts it: with
// posix_spawn, so that the test chooses what a QProcess cannot (standard
// descriptors closed, a process group of its own) and so that it starts
// in the mount namespace of the thread that makes it. Killed (its group
// too) when still running at the end of the object.
class SpawnedProgram
{
public:
    struct Options {
        QString workingDir;
        QStringList environment; // "NAME=value" each
        QList<int> closed; // descriptors it starts without (of 0, 1 and 2)
        QString errorFile; // where standard error goes, when it is not closed
        bool ownGroup = false; // leads a process group of its own
    };

    SpawnedProgram(const QString& program, const QStringList& arguments, const Options& options);
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Waits up to `ms` for the end; false (the program killed) when it
    // did not end.
    bool waitForEnd(int ms);
    // The exit code, or -1 when a signal ended it.
    int exitCode() const { return m_exitCode; }
    int endSignal() const { return m_endSignal; }

private:
    pid_t m_pid = -1;
    bool m_ownGroup = false;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_endSignal = 0;
};
