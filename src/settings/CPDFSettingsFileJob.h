#pragma once

#include "settings/SettingsFileResult.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>

// Saving the settings to a project file, or reading one, on a worker
// thread the job never waits for: a disk that holds the file holds only
// the worker. The job tells its caller, on the caller's thread, when the
// file has waited on its disk for kWaitingMs, and how it ended: done, not
// done (with why), cancelled, or left to the disk.
//
// A save writes the whole text under a temporary name in the file's folder
// and only then replaces the file; a cancel that comes before the
// replacing began stops it, even while the disk still holds the worker,
// so the old file stays as it was. A load changes nothing: the caller
// takes its values once it is done.
class CPDFSettingsFileJob : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Save, Load };
    enum class Ending {
        Done,
        NotDone, // Reason says why
        Cancelled, // nothing was changed; Reason says why when the disk held the file then
        LeftToTheDisk, // a save the disk holds while it replaces the file: it may yet be done
    };
    struct Outcome {
        Ending ending = Ending::NotDone;
        QString Reason; // in words for "\"file\": why."
        QMap<QString, QVariant> Values; // what a load read, by path below "Settings"
    };

    // The file this long in the kernel waits for its disk.
    static constexpr int kWaitingMs = 3000;
    // How long a cancelled job gives the worker to end before it leaves it
    // to the disk.
    static constexpr int kCancelAnswerMs = 500;

    // `settings`: the values to write, as CPDFSettingsProjectFile::Values
    // gives them.
    static std::unique_ptr<CPDFSettingsFileJob> Save(const QString& path, QMap<QString, QVariant> settings);
    static std::unique_ptr<CPDFSettingsFileJob> Load(const QString& path);
    // A job whose outcome is known before it starts (a run that keeps no
    // settings): it ends so once started, and touches no disk.
    static std::unique_ptr<CPDFSettingsFileJob> Decided(Kind kind, const QString& path,
                                                        const SettingsFileResult& result);
    // Stops the worker at its next check; never waits.
    ~CPDFSettingsFileJob() override;

    Kind GetKind() const { return m_kind; }
    QString Path() const { return m_path; }

    // Starts the worker; finished() follows on this thread in every case.
    // Where the file's disk does not answer, or still holds an earlier
    // write of ours, nothing is begun and the job ends at once, not done.
    void Start();
    // Ends the job within kCancelAnswerMs.
    void Cancel();
    bool Ended() const { return m_ended; }
    const Outcome& GetOutcome() const { return m_outcome; }

signals:
    // The file has waited on its disk for kWaitingMs.
    void waitingForDisk(const QString& path);
    void finished();

private:
    struct Worker;

    CPDFSettingsFileJob(Kind kind, QString path);
    void end(const Outcome& outcome);
    void endAtOnce(const Outcome& outcome);
    void lookAtTheWorker();
    void leaveWorker();

    Kind m_kind;
    QString m_path;
    std::shared_ptr<Worker> m_worker;
    std::optional<Outcome> m_decided;
    Outcome m_outcome;
    bool m_ended = false;
    QTimer m_watch; // how long the worker has been in the kernel
    QTimer m_cancelWait;
};
