#pragma once

#include "browser/CFileOperationsJob.h"
#include "platform/CDiskJobProgress.h"

#include <QString>

#include <memory>

class QWidget;

// The progress window of one file-manager write; it says which path the
// Trash takes now. The texts that tell the user the outcome are made here
// too.
class CFileOperationsProgress : public CDiskJobProgress
{
    Q_OBJECT
public:
    CFileOperationsProgress(std::unique_ptr<CFileOperationsJob> job, QWidget* parent);

    CFileOperationsJob* Job() const { return static_cast<CFileOperationsJob*>(CDiskJobProgress::Job()); }

    static QString Caption(CFileOperationsJob::Kind kind);
    // What the user is told of a job that ended; empty when all was done
    // as asked, or a cancel left everything as it was.
    static QString OutcomeText(const CFileOperationsJob& job);

private:
    void showProgress(int done, int total, const QString& current);
};
