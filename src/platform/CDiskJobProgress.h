#pragma once

#include "platform/CDiskJob.h"

#include <QObject>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress window of one disk job: it owns the job, shows itself once
// the job has run kShowAfterMs, or at once when a step waits on its disk
// ("Waiting for the disk …"), and its Cancel (or Escape, or closing it)
// cancels the job. It hides when the job ends.
class CDiskJobProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    // `text`: what the window says while the job runs. Without a `parent`
    // the window is one of its own.
    CDiskJobProgress(std::unique_ptr<CDiskJob> job, const QString& text, const QString& caption, QWidget* parent);
    ~CDiskJobProgress() override;

    CDiskJob* Job() const { return m_job.get(); }
    QProgressDialog* Dialog() const { return m_dialog.get(); }

    // Starts the job; finished() follows once it has ended.
    void Start();
    // Starts the job and goes on serving the window's events until it has
    // ended, `owner` (may be null) taking no input meanwhile; false when
    // the program is quitting first (the job is then cancelled).
    bool Run(QWidget* owner);

signals:
    void finished();

private:
    void showWaiting(const QString& path, const QString& place);

    std::unique_ptr<CDiskJob> m_job;
    std::unique_ptr<QProgressDialog> m_dialog;
};
