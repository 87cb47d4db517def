/*
 * Joins a disk job and its dialog by signals, so neither calls the other directly. Start only
 * launches the job and leaves the caller's event loop to deliver them; Run adds a nested loop and
 * returns afterwards. Either way the job's end hides the dialog.
 */
#include "platform/CDiskJobProgress.h"

#include "platform/LocalFileName.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>

// The step count comes from m_job, since `job` is already moved from; m_job must stay declared
// before m_dialog.
CDiskJobProgress::CDiskJobProgress(std::unique_ptr<CDiskJob> job, const QString& text, const QString& caption,
                                   QWidget* parent)
    : m_job(std::move(job))
    , m_dialog(std::make_unique<QProgressDialog>(text, QStringLiteral("Cancel"), 0, m_job->StepCount(), parent))
{
    m_dialog->setWindowTitle(caption);
    // Closing the main window ends the program even while this shows.
    m_dialog->setAttribute(Qt::WA_QuitOnClose, false);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(kShowAfterMs);
    connect(m_dialog.get(), &QProgressDialog::canceled, m_job.get(), &CDiskJob::Cancel);
    // Escape rejects the dialog without its Cancel button.
    connect(m_dialog.get(), &QDialog::rejected, m_job.get(), &CDiskJob::Cancel);
    connect(m_job.get(), &CDiskJob::progress, m_dialog.get(), &QProgressDialog::setValue);
    connect(m_job.get(), &CDiskJob::waitingForDisk, this, &CDiskJobProgress::showWaiting);
    connect(m_job.get(), &CDiskJob::finished, this, [this] {
        m_dialog->reset();
        m_dialog->hide();
        emit finished();
    });
}

CDiskJobProgress::~CDiskJobProgress() = default;

void CDiskJobProgress::Start()
{
    m_dialog->setValue(0);
    m_job->Start();
}

bool CDiskJobProgress::Run(QWidget* owner)
{
    // Read before the owner is disabled, which can take the focus away; the QPointers turn null if
    // a widget dies during the loop.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> disabled;
    if (owner && owner->isEnabled()) {
        disabled = owner;
        disabled->setEnabled(false);
    }
    QEventLoop loop;
    connect(m_job.get(), &CDiskJob::finished, &loop, &QEventLoop::quit);
    Start();
    // A quit sent before exec() is lost, so a job that ended within Start() must skip the loop.
    if (!m_job->Ended())
        loop.exec();
    if (!m_job->Ended())
        m_job->Cancel();
    m_dialog->hide();
    if (disabled)
        disabled->setEnabled(true);
    // Comes after re-enabling, as a disabled widget cannot take the focus.
    if (focus)
        focus->setFocus();
    return m_job->Ended();
}

void CDiskJobProgress::showWaiting(const QString& path, const QString& place)
{
    m_dialog->setLabelText(
        QStringLiteral("Waiting for the disk %1...\n\"%2\"").arg(LocalFileName::Display(place), path));
    m_dialog->show();
}
