#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <sys/types.h>
#include <vector>

class CMoveSourceRemover;

// Copies one entry (a file, a link, or a folder with all it holds) of a
// paste to a target path nothing uses yet, on the paste's worker. Links are
// copied as links, never followed; a pipe, socket or device inside a folder
// is passed over and named. Every entry copied is noted with what was
// written, so that the copy can be looked at afterwards under the name it
// was finally given: a disk may lose what a rename carried.
class CPasteCopier
{
public:
    struct Hooks {
        // Each piece copied: its bytes and the name of the file it belongs to.
        std::function<void(qint64, const QString&)> advance;
        // Before each entry (file, link or folder) is copied, with its path.
        std::function<void(const QString&)> began;
        // The target was made (by this copy): from now on it is the paste's to remove.
        std::function<void(const QString&)> made;
    };

    // `folder` is where the paste goes, named in the messages; `moved`,
    // when moving, notes each source entry as its copy is made.
    CPasteCopier(const std::atomic<bool>& cancel, QString folder, Hooks hooks, CMoveSourceRemover* moved);

    // Copies `source` to `target`. False when it failed (Error() says why)
    // or was cancelled; what was made of it is then still there: the caller
    // removes it when MadeTarget().
    bool Copy(const QString& source, const QString& target);
    // Whether Copy() made `target` (nothing of someone else's is there).
    bool MadeTarget() const { return m_madeTarget; }
    QString Error() const { return m_error; }
    void Fail(const QString& reason);
    // Entries inside a folder that could not be copied.
    QStringList PassedOver() const { return m_passedOver; }

    // The sources whose copies are not seen below `placed` (the copied
    // entry's final path): a file must be a file of the size written, a
    // folder a folder, a link a link. Stops when cancelled; what was not
    // looked at then counts as not seen.
    QStringList Unseen(const QString& placed) const;

    // The text of a write refused by the destination's disk, as the
    // message names it after the source.
    static QString WriteFailure(const QString& folder, int error);

private:
    struct Copied {
        QString source;
        QString relative; // below the copy's root; empty for the root
        mode_t type = 0;
        qint64 size = 0; // what was written, for a file
    };

    bool copyFile(const QString& source, const QString& target, mode_t mode);
    bool copyLink(const QString& source, const QString& target, const struct stat& status);
    bool copyFolder(const QString& source, const QString& target, const struct stat& status);
    bool makeFolder(const QString& source, const QString& target, const struct stat& status);
    bool writeFailed(int error);
    bool readFailed(int error);
    void note(const QString& source, const QString& target, const struct stat& status, qint64 size);
    void made(const QString& target);

    const std::atomic<bool>& m_cancel;
    QString m_folder;
    Hooks m_hooks;
    CMoveSourceRemover* m_moved = nullptr;
    QString m_target; // the root of the copy under way
    bool m_madeTarget = false;
    QString m_error;
    QStringList m_passedOver;
    std::vector<Copied> m_copied;
};
