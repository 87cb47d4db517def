#pragma once

#include "EventWait.h"
#include "TempDir.h"

#include <QString>
#include <QStringList>

#include <functional>

class CFileListModel;

// A folder of mixed files for the list tests: images of three sizes, a
// PDF with document information (keywords of 600 characters), a PDF that
// needs a password, a ".pdf" that is not one, a dot file and a subfolder.
class FileListFixture
{
public:
    FileListFixture();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    const TempDir& dir() const { return m_dir; }

    static QString Keywords(); // the 600 characters the info PDF holds
    static QString Title();

    // Writes a one-page PDF with an information dictionary.
    static bool WriteInfoPdf(const QString& path, const QString& title, const QString& keywords, int pages = 2);

private:
    TempDir m_dir;
};

// Runs the event loop until `done` holds, or timeoutMs pass (a hang).
bool waitFor(const std::function<bool()>& done, int timeoutMs = kEventWaitMs);
// Runs the event loop until every add of the list has given its records.
bool waitForRecords(const CFileListModel& model);
