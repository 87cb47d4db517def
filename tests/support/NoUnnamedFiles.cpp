// Preloaded into a program under test (LD_PRELOAD): every open of a file
// without a name (O_TMPFILE) fails with EOPNOTSUPP, as on a network or
// FUSE file system, so that the program writes a named temporary file
// wherever it writes. With VELMORA_TEST_STALL_TEMPORARY_WRITES set, a
// write to a hidden temporary file (".*.tmp") after its first never
// returns, as on a disk that stopped answering in the middle of a write.
// Everything else goes to the system's calls.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);
using Write = ssize_t (*)(int, const void*, size_t);

// Whether descriptor `fd` is open on a hidden temporary file.
bool temporaryFile(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* name = std::strrchr(path, '/');
    const size_t size = name ? std::strlen(name) : 0;
    return name && name[1] == '.' && size > 5 && std::strcmp(name + size - 4, ".tmp") == 0;
}

bool unnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

int modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || unnamed(flags) ? va_arg(arguments, int) : 0;
}

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// Refuses a file without a name, and opens every other through the
// system's call `symbol` (with a folder descriptor, or without one).
int openAt(const char* symbol, int folder, const char* path, int flags, int mode)
{
    if (unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next<OpenAt>(symbol)(folder, path, flags, mode);
}

int openPlain(const char* symbol, const char* path, int flags, int mode)
{
    if (unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next<Open>(symbol)(path, flags, mode);
}

} // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAt("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAt("openat64", folder, path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    return openPlain("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    return openPlain("open64", path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const bool stall = std::getenv("VELMORA_TEST_STALL_TEMPORARY_WRITES") != nullptr;
    static std::atomic<int> temporaryWrites{0};
    if (stall && size > 0 && temporaryFile(fd) && temporaryWrites.fetch_add(1) > 0) {
        for (;;)
            ::pause();
    }
    static const Write system = next<Write>("write");
    return system(fd, data, size);
}
}
