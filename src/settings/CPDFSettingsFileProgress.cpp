#include "settings/CPDFSettingsFileProgress.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>

namespace {

using Kind = CPDFSettingsFileJob::Kind;

QString runningText(Kind kind, const QString& path)
{
    return kind == Kind::Save ? QStringLiteral("Saving PDF settings to \"%1\"...").arg(path)
                              : QStringLiteral("Loading PDF settings from \"%1\"...").arg(path);
}

} // namespace

CPDFSettingsFileProgress::CPDFSettingsFileProgress(std::unique_ptr<CPDFSettingsFileJob> job, QWidget* owner)
    : m_job(std::move(job))
    // A window of its own, not modal: the owner, disabled meanwhile, takes
    // no input but may still be closed (the program then ends without the
    // job's answer, as it ends with a file dialog open).
    , m_dialog(std::make_unique<QProgressDialog>(runningText(m_job->GetKind(), m_job->Path()), QStringLiteral("Cancel"),
                                                 0, 1))
    , m_owner(owner)
{
    m_dialog->setWindowTitle(Caption(m_job->GetKind()));
    // Closing the main window ends the program even while this shows.
    m_dialog->setAttribute(Qt::WA_QuitOnClose, false);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(kShowAfterMs);
    connect(m_dialog.get(), &QProgressDialog::canceled, m_job.get(), &CPDFSettingsFileJob::Cancel);
    // Escape rejects the dialog without its Cancel button.
    connect(m_dialog.get(), &QDialog::rejected, m_job.get(), &CPDFSettingsFileJob::Cancel);
    connect(m_job.get(), &CPDFSettingsFileJob::waitingForDisk, this, &CPDFSettingsFileProgress::showWaiting);
    connect(m_job.get(), &CPDFSettingsFileJob::finished, this, [this] {
        m_dialog->reset();
        m_dialog->hide();
    });
}

CPDFSettingsFileProgress::~CPDFSettingsFileProgress() = default;

bool CPDFSettingsFileProgress::Run()
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> disabled;
    if (m_owner && m_owner->isEnabled()) {
        disabled = m_owner;
        disabled->setEnabled(false);
    }
    QEventLoop loop;
    connect(m_job.get(), &CPDFSettingsFileJob::finished, &loop, &QEventLoop::quit);
    m_dialog->setValue(0);
    m_job->Start();
    if (!m_job->Ended())
        loop.exec();
    if (!m_job->Ended())
        m_job->Cancel();
    m_dialog->hide();
    if (disabled)
        disabled->setEnabled(true);
    if (focus)
        focus->setFocus();
    return m_job->Ended();
}

QString CPDFSettingsFileProgress::Caption(Kind kind)
{
    // Not the caption of the message that tells how it went.
    return kind == Kind::Save ? QStringLiteral("Saving Settings") : QStringLiteral("Loading Settings");
}

void CPDFSettingsFileProgress::showWaiting(const QString& path)
{
    m_dialog->setLabelText(QStringLiteral("Waiting for the disk %1...\n\"%2\"")
                               .arg(LocalFileName::Display(CBoundedPathQuery::VolumeRootOf(path)), path));
    m_dialog->show();
}
