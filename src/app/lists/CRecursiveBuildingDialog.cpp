/*
 * Runs a walk on a worker thread behind a modal dialog. Run resets the state, starts the worker
 * and enters exec(). The worker posts progress, then queues its records to the GUI thread, where
 * finishWalk stores them and closes the dialog; Run then joins the worker and returns them.
 * Cancelling only sets an atomic flag given to the walk, so a cancelled walk ends by the same path
 * as a full one.
 */
#include "app/lists/CRecursiveBuildingDialog.h"

#include "app/lists/CRecursiveFileWalker.h"
#include "engine/base/CProgressCoalescer.h"
#include "platform/LocalFileName.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The coalescer's key of the two fields, which change together.
constexpr int kFieldsKey = 0;
// The message names this many of what could not be read, then counts the rest.
constexpr int kNotReadShown = 20;
// A path longer than this is shown with its middle left out.
constexpr int kShownPathLength = 240;

// A path of 300 characters keeps its first 80 and its last 160 (240 * 2 / 3), so the file name's
// end stays visible; with the three dots that makes 243.
QString shownPath(const QString& path)
{
    const QString text = LocalFileName::Display(path);
    if (text.size() <= kShownPathLength)
        return text;
    const int tail = kShownPathLength * 2 / 3;
    return text.left(kShownPathLength - tail) + QStringLiteral("...") + text.right(tail);
}

} // namespace

CRecursiveBuildingDialog::CRecursiveBuildingDialog(QWidget* parent)
    : QDialog(parent)
    , m_currentFile(new QLabel(this))
    , m_totalFiles(new QLabel(this))
    , m_cancelButton(new QPushButton(QStringLiteral("&Cancel"), this))
    , m_progress(new CProgressCoalescer(this))
{
    setObjectName(QStringLiteral("RecursiveBuildingDialog"));
    setWindowTitle(QStringLiteral("Recursive Building"));
    auto* group = new QGroupBox(QStringLiteral("Analyzing Files"), this);
    auto* fields = new QVBoxLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("Current file:"), group));
    fields->addWidget(m_currentFile);
    fields->addWidget(new QLabel(QStringLiteral("Total files:"), group));
    fields->addWidget(m_totalFiles);
    m_currentFile->setMinimumWidth(380);
    m_currentFile->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancelButton, QDialogButtonBox::RejectRole);
    m_cancelButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRecursiveBuildingDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

CRecursiveBuildingDialog::~CRecursiveBuildingDialog()
{
    // Destroying a std::thread that is still joinable ends the program, so the walk is asked to
    // stop and waited for.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CRecursiveBuildingDialog::SetCurrentFile(const QString& path)
{
    // The label may not have its final width yet, so the minimum width is the least used for
    // shortening. The tooltip keeps the whole path.
    const int width = qMax(m_currentFile->width(), m_currentFile->minimumWidth());
    m_currentFile->setText(m_currentFile->fontMetrics().elidedText(path, Qt::ElideMiddle, width));
    m_currentFile->setToolTip(path);
}

void CRecursiveBuildingDialog::SetTotalFiles(int total)
{
    m_totalFiles->setText(QString::number(total));
}

std::vector<DragDropFileItem> CRecursiveBuildingDialog::Run(const std::vector<DragDropFileItem>& roots)
{
    m_cancel = false;
    m_records.clear();
    m_walking = true;
    m_notReadShown.clear();
    m_notReadCount = 0;
    SetTotalFiles(0);
    // The roots are captured by copy: the worker reads its own vector, not the caller's.
    m_worker = std::thread([this, roots] {
        // The fields show the latest file found, at the coalescer's pace.
        auto progress = [this](const QString& path, int total) {
            m_progress->Post(kFieldsKey, [this, path, total] {
                SetCurrentFile(path);
                SetTotalFiles(total);
            });
        };
        // The GUI thread reads the list only after the walk has ended.
        auto notRead = [this](const QString& folder, const QString& name, const QString& reason) {
            // The count goes on past the limit: 25 failures keep 20 lines and a count of 25, from
            // which the report adds "and 5 more."
            if (m_notReadCount++ < kNotReadShown)
                m_notReadShown << QStringLiteral("%1: %2").arg(shownPath(folder + name), reason);
        };
        std::vector<DragDropFileItem> found = CRecursiveFileWalker::Walk(roots, m_cancel, progress, notRead);
        // Queued to this object's thread, so that m_records and the widgets are touched by the GUI
        // thread only, inside the event loop that exec() runs.
        QMetaObject::invokeMethod(
            this,
            [this, found = std::move(found)]() mutable {
                m_records = std::move(found);
                finishWalk();
            },
            Qt::QueuedConnection);
    });
    exec();
    // The queued call can close the dialog while the thread is still returning. It must be joined
    // before the next Run assigns m_worker, as assigning over a joinable thread ends the program.
    if (m_worker.joinable())
        m_worker.join();
    // A member is not moved by a plain return; without std::move the whole list would be copied.
    return std::move(m_records);
}

QString CRecursiveBuildingDialog::NotReadReport() const
{
    if (m_notReadCount == 0)
        return {};
    QString text = QStringLiteral("Some files or folders could not be read and are not built:");
    for (const QString& line : m_notReadShown)
        text += QLatin1Char('\n') + line;
    if (m_notReadCount > m_notReadShown.size())
        text += QStringLiteral("\nand %1 more.").arg(m_notReadCount - m_notReadShown.size());
    return text;
}

void CRecursiveBuildingDialog::finishWalk()
{
    // From here on reject() closes the dialog instead of asking for a stop.
    m_walking = false;
    m_progress->Flush(); // nothing older comes after the final counts
    SetTotalFiles(int(m_records.size()));
    if (!m_records.empty())
        SetCurrentFile(m_records.back().FullPath);
    accept();
}

void CRecursiveBuildingDialog::reject()
{
    // Cancel asks the walk to stop; the dialog ends when the walk has.
    if (m_walking) {
        m_cancel = true;
        m_cancelButton->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void CRecursiveBuildingDialog::closeEvent(QCloseEvent* event)
{
    // The close box must not hide the dialog while the worker runs, so the event is refused and
    // reject() decides: stop the walk, or close.
    event->ignore();
    reject();
}
