/*
 * Keeps the list of files a job has to delete, each paired with an open descriptor of its folder.
 * Add opens the descriptor and MoveTo passes it on with the entry, so exactly one holder closes it
 * in Remove.
 */
#include "engine/base/CTemporaryFiles.h"

#include "platform/CUnfinishedWrites.h"
#include "platform/LocalFileName.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string nameOf(const QString& path)
{
    return LocalFileName::Encode(QFileInfo(path).fileName()).toStdString();
}

} // namespace

void CTemporaryFiles::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // The folder is the job's own, on the user's local disk: opening it
    // here waits on no user's disk.
    const int folder =
        ::open(LocalFileName::Encode(QFileInfo(path).absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        CUnfinishedWrites::Note(folder, nameOf(path));
    m_files.push_back({path, folder});
}

void CTemporaryFiles::RemoveAll()
{
    for (const Held& file : m_files)
        Remove(file);
    m_files.clear();
}

void CTemporaryFiles::MoveTo(CTemporaryFiles& other)
{
    other.m_files.insert(other.m_files.end(), m_files.begin(), m_files.end());
    m_files.clear();
}

void CTemporaryFiles::Remove(const Held& file)
{
    // Deleted before it is forgotten, so the note covers the file until the attempt to delete it
    // is over.
    QFile::remove(file.path);
    if (file.folder < 0)
        return;
    CUnfinishedWrites::Forget(file.folder, nameOf(file.path));
    ::close(file.folder);
}
