#pragma once

#include <QString>

// Counts the opens of one file, by any process, from construction on
// (inotify): how often a program went for a lock file, say, without a
// seam in the program.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString& path);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool watching() const { return m_watch >= 0; }
    // The opens seen so far, reading what the kernel has queued.
    int opens();

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
};
