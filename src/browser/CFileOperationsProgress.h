#pragma once

#include "browser/CFileOperationsJob.h"

#include <QObject>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress window of one file-manager write: it owns the job, shows
// itself once the job has run kShowAfterMs, or at once when a step waits
// on its disk ("Waiting for the disk …"), and its Cancel (or Escape, or
// closing it) cancels the job. It closes when the job ends; the texts that
// tell the user the outcome are made here too.
class CFileOperationsProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    CFileOperationsProgress(std::unique_ptr<CFileOperationsJob> job, QWidget* parent);
    ~CFileOperationsProgress() override;

    CFileOperationsJob* Job() const { return m_job.get(); }
    QProgressDialog* Dialog() const { return m_dialog.get(); }
    void Start();

    static QString Caption(CFileOperationsJob::Kind kind);
    // What the user is told of a job that ended; empty when all was done
    // as asked, or a cancel left everything as it was.
    static QString OutcomeText(const CFileOperationsJob& job);

signals:
    void finished();

private:
    void showProgress(int done, int total, const QString& current);
    void showWaiting(const QString& path);

    std::unique_ptr<CFileOperationsJob> m_job;
    std::unique_ptr<QProgressDialog> m_dialog;
};
