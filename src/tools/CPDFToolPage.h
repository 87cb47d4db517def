#pragma once

#include "engine/base/ToolJobOptions.h"
#include "engine/tools/IPDFToolPage.h"
#include "platform/CDetachedWorkers.h"
#include "tools/CPDFToolJobChecks.h"
#include "tools/IToolSourceList.h"

#include <QWidget>

#include <memory>
#include <optional>

class CPDFToolOptionsDialog;
class QComboBox;
class QLineEdit;
struct PDFToolDescriptor;

// One page of the PDF tools window: the frame the merger, the splitter,
// the page extractor and the page remover share. The page collects its
// sources in its list, keeps the destination fields and its options
// dialog, checks a job before it starts and runs it behind its progress
// dialog. What differs between the tools is read from the tool's
// descriptor (PDFToolDescriptor), but for the kinds of its source list and
// options dialog, which each tool's page class names (Parts).
//
// The job reads the page through IPDFToolPage: its chosen sources, and
// options filled from the last passed check (the destination), the options
// dialog's committed values (the owner password) and the page's copy of the
// dialog's choices, taken at every job start. GUI thread.
class CPDFToolPage : public QWidget, public IPDFToolPage
{
    Q_OBJECT

public:
    // The classes of a tool's source list and options dialog, made with
    // the page as their parent.
    struct Parts {
        std::unique_ptr<IToolSourceList> (*MakeList)(QWidget* page);
        CPDFToolOptionsDialog* (*MakeOptions)(QWidget* page);
    };
    template <class List, class Options>
    static Parts PartsOf()
    {
        return {[](QWidget* page) -> std::unique_ptr<IToolSourceList> { return std::make_unique<List>(page); },
                [](QWidget* page) -> CPDFToolOptionsDialog* { return new Options(page); }};
    }

    CPDFToolPage(PDFToolKind tool, Parts parts, QWidget* parent = nullptr);
    ~CPDFToolPage() override;

    // IPDFToolPage
    PDFToolKind GetToolKind() const override;
    std::vector<DragDropFileItem> GetSourceItems(bool allItems) const override;
    ToolJobOptions GetToolJobOptions() const override;

    // The start buttons and the list's start commands: 1 all sources, 0
    // the selected ones. Runs the checks; when they pass, the job. Returns
    // when both have ended. A start while the checks of any page run is
    // ignored.
    void StartJob(int allSources);
    // The checks in the tool's order; the first that fails shows its
    // message and ends them. True when all passed. Those that look at the
    // disk run beside the window's thread, which serves its events
    // meanwhile (the window paints and takes input); none reads the disk
    // on it.
    bool ValidateJob();
    // Whether the checks of a page run now.
    static bool IsChecking();
    void OnOptions();
    // The folder chooser; the folder chosen becomes the location once a
    // look through the door finds it a folder; one whose disk does not
    // answer is told with the disk's message.
    void OnBrowseDestinationLocation();
    // The page became the current tab.
    void OnSetActive();

    IToolSourceList* GetSourceFileListView() const { return m_list.get(); }
    CPDFToolOptionsDialog* GetOptionsDialog() const { return m_options; }
    bool IsAllSources() const { return m_allSources; }
    int GetDestinationNamingMode() const { return m_namingMode; }
    QString GetDestinationPDFFilePath() const { return m_destination.FullPath; }
    const ToolJobOptions& GetOptionsCopy() const { return m_copy; }

signals:
    // The tools window is to be disabled (true) or enabled again (false)
    // around the options dialog and a job.
    void ToolsWindowBusy(bool busy);

protected:
    // Files dropped anywhere on the page go to its list.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    QWidget* MakeListGroup();
    QWidget* MakeDestinationGroup();
    QLayout* MakeStartRow();
    void OnNamingChanged(int index);
    void TakeFields();
    bool Fail(const QString& text, const QString& caption);
    // Runs the checks that look at the disk and serves the window's events
    // until they end; none when the wait ended first (the application quits).
    static std::optional<CPDFToolJobChecks::DiskChecks> CheckOnDisk(CPDFToolJobChecks::DiskChecks checks);
    QString CheckPageNumberList() const;
    void RunProgressDialog();

    const PDFToolDescriptor& m_tool;
    std::unique_ptr<IToolSourceList> m_list;
    CPDFToolOptionsDialog* m_options = nullptr;
    bool m_allSources = true;

    int m_namingMode = 0;
    CPDFToolJobChecks::Destination m_destination;
    ToolJobOptions m_copy;

    QLineEdit* m_name = nullptr;
    QComboBox* m_naming = nullptr;
    QLineEdit* m_location = nullptr;
    // Hands the answers of looks at the disk to the page while it lives.
    CDetachedWorkers m_looks{this, CDetachedWorkers::Ending::LeaveTasks};
};
