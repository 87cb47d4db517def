#pragma once

#include "settings/CPDFSettingsFileJob.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress window of one project-file save or load: it owns the job,
// shows itself once the job has run kShowAfterMs, and says "Waiting for
// the disk ..." while the disk holds the file; its Cancel (or Escape, or
// closing it) cancels the job.
class CPDFSettingsFileProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    // `owner` (may be null) takes no input while the job runs.
    CPDFSettingsFileProgress(std::unique_ptr<CPDFSettingsFileJob> job, QWidget* owner);
    ~CPDFSettingsFileProgress() override;

    CPDFSettingsFileJob* Job() const { return m_job.get(); }
    QProgressDialog* Dialog() const { return m_dialog.get(); }

    // Starts the job and goes on serving the window's events until it has
    // ended; false when the program is quitting first (the job is then
    // cancelled).
    bool Run();

    static QString Caption(CPDFSettingsFileJob::Kind kind);

private:
    void showWaiting(const QString& path);

    std::unique_ptr<CPDFSettingsFileJob> m_job;
    std::unique_ptr<QProgressDialog> m_dialog;
    QPointer<QWidget> m_owner;
};
