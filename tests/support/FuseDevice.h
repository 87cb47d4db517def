#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the test's own file systems (StalledFileSystem, RecordingFileSystem)
// share of the kernel's FUSE device: opening it, mounting a file system
// it serves, a mount namespace of the caller's own, and an answer to a
// request. Mounting needs root.
namespace FuseDevice {

// /dev/fuse, opened for `user` ("a stalled mount"), not blocking (a read
// with no request waiting fails with EAGAIN); -1 with `reason` set when
// it cannot be.
int open(const QString& user, QString& reason);
// The options that mount a file system served through `device`, owned by
// this user; `allowOther` lets every user's processes in.
QByteArray mountOptions(int device, bool allowOther = false);

// These two make system calls only, so a child forked from a process of
// many threads may call them; each gives 0 or an errno value.
// Mounts the file system `name` of type `type` ("fuse." + name) on the
// empty folder `mountPoint`.
int mount(const char* name, const char* type, const char* mountPoint, const char* options);
// Moves the calling thread, and what it starts from then on, into a mount
// namespace of its own, where nothing mounted is seen elsewhere nor the
// other way round.
int privateNamespace();

// Answers request `unique` with `error` (an errno value), or with success
// and `size` bytes of `payload`.
void reply(int device, uint64_t unique, int error, const void* payload = nullptr, size_t size = 0);

} // namespace FuseDevice
