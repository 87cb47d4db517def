#pragma once

#include <QString>

namespace FolderWatches {
// Whether process `pid` watches the folder `path` for changes: holds an
// inotify watch on it, as the kernel lists it.
bool Watches(qint64 pid, const QString& path);
} // namespace FolderWatches
