#pragma once

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Opens /dev/null on each of descriptors 0, 1 and 2 that the program was
// started without, before it makes any descriptor of its own: otherwise
// its first file, socket or pipe would take the number, and a warning
// written to standard error would land in it. False when /dev/null cannot
// be opened. Plain C++, for the programs that link no Qt as well.
inline bool OpenStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: the lower ones are open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    return true;
}
