#pragma once

#include "engine/base/IJobMessages.h"
#include "engine/base/ToolJobOptions.h"
#include "engine/compose/CPageList.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/sources/DragDropFileItem.h"
#include "engine/tools/ToolJobResult.h"

#include <memory>
#include <vector>

class CDestinationDocument;
class CSourcePdfOpener;
class PdfLibError;
class IToolProgressDialog;
struct PDFBuildSettings;
struct PDFToolDescriptor;

// Runs one job of a PDF tool on the caller's (worker) thread: merge all
// sources into one file, split each into parts, extract pages (all into one
// file or a file per page) or remove pages. Every output page holds one
// imported page at its own size.
//
// Destinations go through the tools' existing-file policy, which never
// writes over a source of the job. A destination is written only when
// something was placed in it (temporary file, then rename); until then an
// existing file keeps its content. The driver checks the dialog's job state
// before every source and page: Pause holds it there, Cancel ends the job
// after finishing what was placed so far.
class CToolJobDriver : public IJobMessages
{
public:
    // `options` is the job's snapshot. `sources` (the job's list, which
    // may hold thousands of files: not copied), `dialog`, `opener` and
    // `existsPrompt` must outlive the driver.
    CToolJobDriver(PDFToolKind tool, const ToolJobOptions& options, const std::vector<DragDropFileItem>& sources,
                   IToolProgressDialog& dialog, CSourcePdfOpener& opener, IDestinationExistsPrompt* existsPrompt);
    CToolJobDriver(PDFToolKind, const ToolJobOptions&, std::vector<DragDropFileItem>&&, IToolProgressDialog&,
                   CSourcePdfOpener&, IDestinationExistsPrompt*) = delete;
    ~CToolJobDriver() override;

    CToolJobDriver(const CToolJobDriver&) = delete;
    CToolJobDriver& operator=(const CToolJobDriver&) = delete;

    ToolJobResult Run();

    // IJobMessages: boxes owned by the tool's progress dialog.
    void ShowMessage(MessageIcon icon, const QString& caption, const QString& text) override;
    void ReportLibraryError(PDF* pdf, const QString& path, const QString& caption) override;
    bool IsJobCancelled() override;
    DestinationPlacement PlacementFor(const QString& destination) override;

private:
    using Document = std::unique_ptr<CDestinationDocument>;

    void LoadSettings();
    bool IsCancelled();
    bool OnePartPerPage() const;

    void MergeSources();
    bool ReduceSource(int i);
    bool SplitSource(int i);
    // Opens source i in the document and places its list; the pages placed.
    int PlaceSource(CDestinationDocument& document, int i);

    // A begun destination document at the policy's name for `firstName`,
    // or null: skipped (nothing to do) or failed (told; the job stops).
    Document OpenDestination(const QString& firstName);
    // Writes the document when `placed` pages went in; false when nothing
    // was written.
    bool FinishDestination(Document& document, int placed);
    // Places list entries [k, end) and advances k; returns the pages placed.
    // A PDF layer error is reported and marks the document failed.
    int PlacePages(CDestinationDocument& document, int source, const CPageList::Pages& list, size_t& k, size_t end,
                   int i);
    CPageList::Pages BuildPageList(int pageCount);
    QString ReduceDestinationName(int i) const;
    QString PartDestinationName(int i, int part) const;

    void ShowFileProgress(int position, int shownSource);
    void ShowPageProgress(size_t done, size_t total);
    // Tells the user of a PDF layer error and marks the document failed;
    // nothing for a cancel.
    void ReportError(const PdfLibError& error, const QString& path);

    const PDFToolDescriptor& m_tool;
    const ToolJobOptions m_options;
    const std::vector<DragDropFileItem>& m_sources;
    IToolProgressDialog& m_dialog;
    CSourcePdfOpener& m_opener;
    CDestinationExistsPolicy m_policy;
    const int m_cancelCode;
    const QString m_caption;

    std::unique_ptr<PDFBuildSettings> m_settings;
    ToolJobResult m_result;
    bool m_documentFailed = false;
};
