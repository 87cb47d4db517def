#pragma once

#include <QString>

#include <vector>

// Files a job made for itself (converted TIFF copies, copies of the files
// it reads), removed together when their reader is done with them, and in
// every ending when the holder goes away. While a file is held it is noted
// in CUnfinishedWrites, so that a program ended by force removes it too.
class CTemporaryFiles
{
public:
    CTemporaryFiles() = default;
    ~CTemporaryFiles() { RemoveAll(); }
    CTemporaryFiles(const CTemporaryFiles&) = delete;
    CTemporaryFiles& operator=(const CTemporaryFiles&) = delete;

    // `path` (a file the job made, in a folder of the job's own) is held
    // from now on; an empty path is ignored.
    void Add(const QString& path);
    void RemoveAll();
    // Hands the files over to `other`, which removes them from then on.
    void MoveTo(CTemporaryFiles& other);

private:
    struct Held {
        QString path;
        int folder; // open on the file's folder while it is noted; -1 when it could not be opened
    };
    static void Remove(const Held& file);

    std::vector<Held> m_files;
};
