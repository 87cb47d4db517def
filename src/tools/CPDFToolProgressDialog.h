#pragma once

#include "engine/base/CJobState.h"
#include "engine/base/ToolJobOptions.h"
#include "engine/tools/IToolProgressDialog.h"
#include "engine/tools/ToolJobResult.h"
#include "engine/tools/ToolJobState.h"

#include <functional>

#include <QDialog>

class CProgressCoalescer;
class CProgressGroup;
class IPDFToolPage;
class CJobEventLoop;

// The progress dialog of a PDF tool job ("PDF Merger", "PDF Splitter",
// ...): one design for the four tools, configured by the tool. RunJob
// takes the page's snapshot on the GUI thread, runs the tool's driver on a
// fresh worker thread behind the modal dialog and returns when the worker
// has ended and been joined. The dialog's widgets are made by the first
// RunJob, once its worker has started.
//
// Pause holds the worker at its next check of the job state; Continue
// lets it go on; Cancel (also the close box and Escape) closes the job's open
// question as its own Cancel would and ends the job before the next source
// or page; the dialog ends only when its worker is done. A
// quit request while the job runs cancels it (CJobEventLoop).
class CPDFToolProgressDialog : public QDialog, public IToolProgressDialog
{
    Q_OBJECT

public:
    CPDFToolProgressDialog(PDFToolKind tool, QWidget* parent);
    ~CPDFToolProgressDialog() override;

    // Runs one job on the page's chosen sources (all, or the selected).
    ToolJobResult RunJob(const IPDFToolPage& page, bool allSources);

    // IToolProgressDialog, called by the worker.
    CJobState& JobState() override { return m_state; }
    void SetFileRange(int maximum) override;
    void ShowFiles(const ProgressLine& line) override;
    void SetPageRange(int maximum) override;
    void ShowPages(const ProgressLine& line) override;
    void SetTrayTip(const QString&) override { }
    MessageReply Ask(const MessageRequest& request) override;

    void OnPause();
    void OnContinue();
    void OnCancel();

    // Tests: called with each dialog when its job's worker has started.
    static void SetStartedHookForTesting(std::function<void(CPDFToolProgressDialog&)> hook);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void Finish(const ToolJobResult& result);

    const ToolJobStateCodes m_codes;
    CJobState m_state;
    CJobEventLoop* m_loop = nullptr;
    bool m_finishing = false;
    // The worker has ended: its closing message may still show.
    bool m_workerEnded = false;
    // The worker's progress, shown at a calm pace; the latest state at the end.
    enum ProgressKey { FileRangeKey, FilesKey, PageRangeKey, PagesKey };
    CProgressCoalescer* m_progress;

    CProgressGroup* m_files = nullptr;
    CProgressGroup* m_pages = nullptr;
};
