#pragma once

#include "platform/CBoundedCall.h"
#include "platform/ForcedEndBounds.h"

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The program's profile: integers, strings and binary values in named
// sections, kept in an INI file under the user's config folder.
//
// Section names are written with backslashes ("Settings\GeneralSettings");
// each backslash opens a nested group. Value names are kept as given.
// The file is readable by its owner only.
//
// The values live in memory: the file is read once, when the store is
// made, and written by Flush() through the checked file writer. A file
// that is no regular file, larger than kMaxFileSize or of more than
// kMaxValues values is not read: it is set aside
// under a new name (LoadProblem() says so) and the defaults apply. A file
// that cannot be opened or read for a cause outside it (no permission, an
// I/O error) stays where it is and is not written this run; LoadProblem()
// says why. Reading needs no temporary folder.
//
// Flush() writes only what this process changed, over what the file holds
// at that moment, so a second copy of the program keeps its changes. The
// read, merge and write hold a lock on "<file>.lock" beside the profile,
// so two copies closing at once do not lose each other's changes. A lock
// another copy holds for longer than kLockWaitMs (a copy that hangs in
// the middle of its save) is not waited for: the changes are merged and
// written all the same, since keeping them unsaved would lose them for
// certain, while writing loses nothing unless the stuck copy resumes.
// Once a wait has run out, later writes of this store do not take the
// lock at all, so however many saves are due, a run waits once.
// Readers and writers of values are not held up by that wait; one write
// runs at a time.
//
// A store that is destroyed writes what changed since its last Flush();
// it does not try again a write that failed, which its caller was told of.
//
// One store is current for the process (see Current()); tests install a
// store over a temporary file so the real profile is never touched.
// Calls are serialised, so a store may be read from a worker thread,
// although jobs normally read a snapshot taken on the GUI thread.
class CProfileStore
{
public:
    // A store over the given INI file; the file is created on first write.
    explicit CProfileStore(const QString& filePath);
    ~CProfileStore();

    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // The names the profile is kept under, which the application object
    // also gives itself.
    static QString OrganisationName();
    static QString ApplicationName();

    // The file under $XDG_CONFIG_HOME that holds the user's profile.
    static QString DefaultFilePath();

    // Called first in main, before Qt starts: when the user's config folder
    // lies on a disk that does not answer (a dead network share), Qt's own
    // start, the font configuration and every other reader of that folder
    // would wait for good. The process then reads and writes an empty
    // folder of its own instead (XDG_CONFIG_HOME points there until
    // RemoveConfigStandIn()), while DefaultFilePath() stays the user's
    // file, which the default store then finds not answering. True when
    // it stood in.
    static bool StandInForASilentConfigFolder();
    static void RemoveConfigStandIn();
    // The same for the forced end (CTerminationSignal): plain system calls,
    // no Qt; the ordinary end's call after it finds nothing to remove.
    static void RemoveConfigStandInAtForcedEnd();
    // The environment of a program we start (a viewer, Open With): the
    // user's own, with the user's XDG_CONFIG_HOME, never the stand-in,
    // which goes when we end while the program may still run.
    static QProcessEnvironment ChildEnvironment();

    // The process-wide store. Until SetCurrent() is called it is a store
    // over DefaultFilePath(), created on first use and never destroyed: the
    // program writes its changes before it ends, while Qt still runs.
    static CProfileStore& Current();
    // Makes `store` current; nullptr goes back to the default store.
    // The caller keeps ownership and must outlive its use as current.
    static void SetCurrent(CProfileStore* store);

    QString FilePath() const;

    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);

    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    // Returns false and leaves `value` empty when the entry is missing.
    bool GetProfileBinary(const QString& section, const QString& entry, QByteArray& value) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);

    bool HasEntry(const QString& section, const QString& entry) const;
    // Removes one value, or with an empty entry the whole section and
    // every section below it.
    void RemoveEntry(const QString& section, const QString& entry);

    // Names of the values directly in a section, and of its subsections.
    QStringList Entries(const QString& section) const;
    QStringList Subsections(const QString& section) const;

    // Every value in a section and the sections below it, by its path
    // below the section ("Sub/Name"), as the file keeps it (numbers read
    // back as text).
    QMap<QString, QVariant> ValuesBelow(const QString& section) const;
    // Replaces everything in and below a section by `values` (paths as
    // ValuesBelow gives them).
    void ReplaceValuesBelow(const QString& section, const QMap<QString, QVariant>& values);

    // Marks the values prefix + "0", prefix + "1", ... of `section` as a
    // history of at most `limit` entries, newest first: a save merges it
    // as a list with what the file holds then (ProfileHistoryMerge), so
    // each entry stays once and none another copy saved is lost.
    void DeclareHistory(const QString& section, const QString& prefix, int limit);

    // Writes this process's changes over what the file holds now; false
    // (the file as it was) when it cannot be written: LastWriteError() says why.
    // Waits first for the writes FlushInBackground() started. The write is
    // waited for while it, or its disk, makes progress (a slow disk is
    // waited for); a disk silent for kSilentDiskMs, or known silent, is
    // left and the write is not done ("the disk ... does not answer").
    bool Flush();
    // What the end's write writes: every change not yet in the file (the
    // close of the main window, the end of a list build), or only what
    // changed since a write was last tried (after the loop has ended: a
    // failure before was told already).
    enum class EndWrite { AllUnwritten, UntriedOnly };
    // The program's end's write: Flush() on a thread of its own, the GUI
    // thread serving its events meanwhile; true when nothing was left.
    bool FlushAtEnd(EndWrite what = EndWrite::AllUnwritten);
    // Starts writing the changes on a thread of its own and returns at once,
    // for a save that must not hold a window up while another copy holds
    // the lock. What came of it shows in LastWriteError().
    void FlushInBackground();
    // Whether values changed since the last write was tried, whatever came
    // of it; waits first for the writes in the background.
    bool HasUnflushedChanges() const;
    QString LastWriteError() const;

    // Empty, or why the file found at start was not used ("... was set
    // aside as ..."): for a message to the user.
    QString LoadProblem() const;
    // Whether the file found at start is not written this run (it could
    // not be read, nor set aside): LoadProblem() told the user so.
    bool IsKeptUnwritten() const;

    // The largest profile or project file read, and the most values it may
    // set: the program itself keeps a few thousand at most (a few hundred
    // settings, the histories, a list of faces of at most 4,096 names), and
    // every value costs time at each start and save.
    static constexpr qint64 kMaxFileSize = 2 * 1024 * 1024;
    static constexpr qsizetype kMaxValues = 8192;

    static constexpr int kLockWaitMs = 10000;
    // How long a write, and its disk, may make no progress before the disk
    // is taken as not answering: as long as the forced end gives a program
    // that waits on something that does not work.
    static constexpr int kSilentDiskMs = ForcedEndBounds::kGraceMs;

    enum class ReadResult { Missing, Read, Refused, Unreadable };
    // Reads an INI file of at most `maxSize` bytes without blocking on a
    // FIFO or device: Refused (with `reason`) for anything but a regular
    // file of that size, of at most kMaxValues values; lines of it that
    // set no value are passed over;
    // Unreadable (with `reason`) when it cannot be opened or read, which
    // says nothing of the file itself; Missing when there is none.
    // `raw`, when given, gets the file's bytes.
    static ReadResult ReadIniFile(const QString& path, qint64 maxSize, QMap<QString, QVariant>& values, QString& reason,
                                  QByteArray* raw = nullptr);
    // The INI text of `values` (paths with "/"), as the file keeps it;
    // false with `reason` when it cannot be made. The text is made in a
    // private folder in the temporary folder, or, when that cannot take
    // it, in `fallbackFolder` (the folder of the file it is for), and
    // removed.
    static bool FormatIniFile(const QMap<QString, QVariant>& values, QByteArray& text, QString& reason,
                              const QString& fallbackFolder = QString());

    // "Settings\GeneralSettings" -> "Settings/GeneralSettings".
    static QString GroupPath(const QString& section);

private:
    using Values = QMap<QString, QVariant>;

    QString key(const QString& section, const QString& entry) const;
    bool writeValue(const QString& section, const QString& entry, const QVariant& value);
    QVariant valueOf(const QString& section, const QString& entry) const;
    void load();
    void setAside(const QString& reason);
    void keepUnread(const QString& reason);
    bool flushNow();
    struct Loaded {
        ReadResult result = ReadResult::Missing;
        Values values;
        QString reason;
    };
    // None when the file's disk did not answer within the door's bound.
    static std::optional<Loaded> readThroughDoor(const QString& path);
    // One read sent through the door, waited for while the GUI thread
    // serves its events: none when its disk did not answer by `giveUp`, or
    // the program is ending.
    static std::optional<Loaded> readOnce(const QString& path, const std::function<Loaded()>& read,
                                          std::chrono::steady_clock::time_point giveUp);
    void keepUnanswered();
    // The declared histories (key prefix and limit), and what the file
    // held of them when it was read at start.
    struct Histories {
        QMap<QString, int> limits;
        Values loaded;
    };
    // writeMerged on a thread of its own, waited for while it, or its
    // disk, makes progress.
    std::optional<Values> writeThroughDoor(const Values& values, const Values& base, const Histories& histories,
                                           QString& reason) const;
    static std::optional<Values> writeMerged(const QString& path, const Values& values, const Values& base,
                                             const Histories& histories, std::atomic<bool>& lockGivenUp,
                                             const std::function<void()>& beat, QString& reason);
    void waitForBackgroundWrites() const;

    mutable std::mutex m_mutex; // the values and what is said of them
    std::mutex m_writeMutex; // one write at a time
    mutable std::mutex m_backgroundMutex;
    mutable std::vector<CBoundedCall::Running> m_background;
    QString m_path;
    Values m_values; // what the program sees
    Values m_base; // what the file held when last read or written
    Values m_tried; // what the program saw when a write was last tried
    Histories m_histories;
    bool m_writable = true;
    // A wait for the lock ran out; shared with a write that may outlive
    // the store on a disk that stopped answering.
    std::shared_ptr<std::atomic<bool>> m_lockGivenUp = std::make_shared<std::atomic<bool>>(false);
    QString m_loadProblem;
    QString m_notWritten; // why nothing is written this run
    QString m_writeError;
};
