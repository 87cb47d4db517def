#pragma once

// What tells one state of a file from another: its device, inode, size and
// modification time. A file whose stamp differs was changed or replaced.

#include <string>
#include <sys/stat.h>

inline std::string pdfFileStamp(const struct stat& info)
{
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":"
           + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}
