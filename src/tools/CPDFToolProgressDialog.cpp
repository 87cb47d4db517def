#include "tools/CPDFToolProgressDialog.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/CProgressGroup.h"
#include "engine/base/CGuiThreadCall.h"
#include "engine/base/CProgressCoalescer.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/tools/IPDFToolPage.h"
#include "engine/tools/PDFToolDescriptor.h"
#include "engine/ui/CDestinationExistsPrompt.h"
#include "engine/ui/CJobEventLoop.h"
#include "engine/ui/COwnerPasswordPrompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace {

std::function<void(CPDFToolProgressDialog&)>& startedHook()
{
    static std::function<void(CPDFToolProgressDialog&)> hook;
    return hook;
}

} // namespace

CPDFToolProgressDialog::CPDFToolProgressDialog(PDFToolKind tool, QWidget* parent)
    : QDialog(parent)
    , m_codes(ToolJobStateCodes::For(tool))
    , m_state(m_codes.Run, m_codes.Pause)
    , m_progress(new CProgressCoalescer(this))
{
    setWindowTitle(PDFToolDescriptor::For(tool).PageCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
}

CPDFToolProgressDialog::~CPDFToolProgressDialog() = default;

void CPDFToolProgressDialog::SetStartedHookForTesting(std::function<void(CPDFToolProgressDialog&)> hook)
{
    startedHook() = std::move(hook);
}

void CPDFToolProgressDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_files = new CProgressGroup(QStringLiteral("All PDF Files"), this);
    m_pages = new CProgressGroup(QStringLiteral("Current PDF Pages"), this);
    m_files->setObjectName(QStringLiteral("files"));
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_files);
    layout->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        const char* name;
        void (CPDFToolProgressDialog::*handler)();
    } items[] = {{"&Pause", "pause", &CPDFToolProgressDialog::OnPause},
                 {"&Continue", "continue", &CPDFToolProgressDialog::OnContinue},
                 {"Ca&ncel", "cancel", &CPDFToolProgressDialog::OnCancel}};
    for (const auto& item : items) {
        auto* button = new QPushButton(QString::fromLatin1(item.text), this);
        button->setObjectName(QString::fromLatin1(item.name));
        connect(button, &QPushButton::clicked, this, item.handler);
        buttons->addWidget(button);
    }
    // Return presses the focused button, else Pause.
    findChild<QPushButton*>(QStringLiteral("pause"))->setDefault(true);
    layout->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 52);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ToolJobResult CPDFToolProgressDialog::RunJob(const IPDFToolPage& page, bool allSources)
{
    m_state.Set(m_codes.Run);
    m_finishing = false;
    m_workerEnded = false;
    // The snapshot: taken here, on the GUI thread; the worker reads no widget.
    CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
    COwnerPasswordPrompt passwordPrompt(this);
    CDestinationExistsPrompt existsPrompt(this);
    job.SetOwnerPasswordPrompt(&passwordPrompt);
    job.SetDestinationExistsPrompt(&existsPrompt);
    job.SetSourceSelection(allSources ? 1 : 0);
    job.SetupToolJob(page);

    CJobEventLoop loop([this] { OnCancel(); });
    m_loop = &loop;
    loop.SetJobWindow(this);
    ToolJobResult result;
    // The job starts first: the window is built and shown while it runs.
    // What the worker shows, and its questions, wait in the GUI thread's
    // queue until the loop below serves them. The closing message is the
    // GUI thread's own: one hand-over at the end, not a round trip to a
    // worker that waits for the answer only to hand back again.
    std::thread worker([&] {
        result = job.RunToolJob(*this);
        QMetaObject::invokeMethod(
            this, [this, &result] { Finish(result); }, Qt::QueuedConnection);
    });
    if (!m_files)
        BuildLayout();
    show();
    if (startedHook())
        startedHook()(*this);
    loop.Run();
    worker.join();
    m_loop = nullptr;
    return result;
}

void CPDFToolProgressDialog::Finish(const ToolJobResult& result)
{
    m_workerEnded = true;
    // The box shows over the job's latest state (Ask flushes it).
    if (result.End != ToolJobResult::Ending::Cancelled)
        Ask(result.ClosingMessage());
    m_progress->Flush();
    m_finishing = true;
    accept();
    if (m_loop)
        m_loop->Finished();
}

void CPDFToolProgressDialog::OnPause()
{
    m_state.Set(m_codes.Pause);
}

void CPDFToolProgressDialog::OnContinue()
{
    m_state.Set(m_codes.Run);
}

void CPDFToolProgressDialog::OnCancel()
{
    m_state.Set(m_codes.Cancel);
    // The worker waits for the open question's answer before it can see the
    // cancel; once it has ended, a box is the job's closing message.
    if (m_loop && !m_workerEnded)
        m_loop->CloseQuestions();
}

void CPDFToolProgressDialog::closeEvent(QCloseEvent* event)
{
    // Closing is Cancel: the dialog stays until its worker has ended.
    if (m_finishing) {
        event->accept();
        return;
    }
    event->ignore();
    OnCancel();
}

void CPDFToolProgressDialog::reject()
{
    if (m_finishing)
        QDialog::reject();
    else
        OnCancel();
}

void CPDFToolProgressDialog::SetFileRange(int maximum)
{
    m_progress->Post(FileRangeKey, [this, maximum] { m_files->SetMaximum(maximum); });
}

void CPDFToolProgressDialog::ShowFiles(const ProgressLine& line)
{
    m_progress->Post(FilesKey, [this, line] { m_files->Show(line.position, line.name, line.count, line.percent); });
}

void CPDFToolProgressDialog::SetPageRange(int maximum)
{
    m_progress->Post(PageRangeKey, [this, maximum] { m_pages->SetMaximum(maximum); });
}

void CPDFToolProgressDialog::ShowPages(const ProgressLine& line)
{
    m_progress->Post(PagesKey, [this, line] { m_pages->Show(line.position, line.name, line.count, line.percent); });
}

MessageReply CPDFToolProgressDialog::Ask(const MessageRequest& request)
{
    MessageReply reply;
    CallOnGuiThread([&] {
        // The box shows over the job's latest state.
        m_progress->Flush();
        reply = CMessageBox::Show(this, request);
    });
    return reply;
}
