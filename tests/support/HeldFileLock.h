#pragma once

#include <QProcess>
#include <QString>

// An exclusive lock on a file (flock), held by another process, flock(1),
// as another copy of the program holds the profile's lock in the middle of
// its save. Held from construction (when taken() is true) until release()
// or the end of the object.
class HeldFileLock
{
public:
    explicit HeldFileLock(const QString& path);
    ~HeldFileLock();
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Whether the lock was taken.
    bool taken() const { return m_taken; }
    // Whether a process other than this one holds the lock on `path` now.
    static bool heldByAnother(const QString& path);
    // Gives the lock up; false when the holder did not end.
    bool release();

private:
    QProcess m_holder;
    bool m_taken = false;
};
