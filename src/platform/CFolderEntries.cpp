/*
 * Lists a folder through opendir and readdir, one name per call, once Open has succeeded.
 */
#include "platform/CFolderEntries.h"

#include "platform/CPlaceGates.h"

bool CFolderEntries::Open(const QByteArray& path)
{
    m_dir.reset(opendir(path.constData()));
    CPlaceGates::Beat();
    return IsOpen();
}

bool CFolderEntries::Next(QByteArray& name, unsigned char* type)
{
    for (;;) {
        const dirent* entry = readdir(m_dir.get());
        CPlaceGates::Beat();
        if (!entry)
            return false;
        // Copied out, because the next readdir may overwrite the entry.
        name = entry->d_name;
        if (type)
            *type = entry->d_type;
        if (name != "." && name != "..")
            return true;
    }
}
