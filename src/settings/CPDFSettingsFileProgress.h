#pragma once

#include "platform/CDiskJobProgress.h"
#include "settings/CPDFSettingsFileJob.h"

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

// The progress window of one project-file save or load, a window of its
// own: while the job runs, its owner takes no input.
class CPDFSettingsFileProgress : public CDiskJobProgress
{
    Q_OBJECT
public:
    // `owner` may be null.
    CPDFSettingsFileProgress(std::unique_ptr<CPDFSettingsFileJob> job, QWidget* owner);

    CPDFSettingsFileJob* Job() const { return static_cast<CPDFSettingsFileJob*>(CDiskJobProgress::Job()); }

    // Starts the job and goes on serving the window's events until it has
    // ended; false when the program is quitting first (the job is then
    // cancelled).
    bool Run();

    static QString Caption(CPDFSettingsFileJob::Kind kind);

private:
    QPointer<QWidget> m_owner;
};
