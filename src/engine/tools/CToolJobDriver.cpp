/*
 * Turns a list of source PDFs into destination PDFs by one of three paths: everything into one
 * document, one document per source, or several per source. Run loads the settings and picks the
 * path from the tool's table entry; each path opens a destination, has the placer import pages
 * into it and finishes it. An error marks the current document failed, while m_result.End decides
 * whether the job goes on. The settings must be loaded before the page lists and the choice
 * between one and several documents, as both read them.
 */
#include "engine/tools/CToolJobDriver.h"

#include "engine/base/CProgressText.h"
#include "engine/compose/CDestinationDocument.h"
#include "engine/compose/CLibraryErrorText.h"
#include "engine/compose/CPagePlacer.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/sources/CSourcePdfOpener.h"
#include "engine/tools/IToolProgressDialog.h"
#include "engine/tools/PDFToolDescriptor.h"
#include "pdflib/PdfLib.h"
#include "platform/LocalFileName.h"

#include <QStringList>

#include <algorithm>

// The class declares m_tool first, so the cancel code and the caption can be read from it here.
CToolJobDriver::CToolJobDriver(PDFToolKind tool, const ToolJobOptions& options,
                               const std::vector<DragDropFileItem>& sources, IToolProgressDialog& dialog,
                               CSourcePdfOpener& opener, IDestinationExistsPrompt* existsPrompt)
    : m_tool(PDFToolDescriptor::For(tool))
    , m_options(options)
    , m_sources(sources)
    , m_dialog(dialog)
    , m_opener(opener)
    , m_policy(CDestinationExistsPolicy::ToolJob, ExistsAskNewName, CJobSources::SourcePaths(sources), true,
               existsPrompt)
    , m_cancelCode(m_tool.Codes.Cancel)
    , m_caption(m_tool.JobCaption)
{
    m_result.Tool = tool;
    m_result.SourceCount = static_cast<int>(sources.size());
}

CToolJobDriver::~CToolJobDriver()
{
    // The opener outlives this job's driver.
    m_opener.SetCancelCheck({});
}

ToolJobResult CToolJobDriver::Run()
{
    m_opener.Reset(m_options.OwnerPassword, m_options.OwnerPasswordMode == 1, m_tool.PasswordRetry);
    m_opener.SetCancelCheck([this] { return IsJobCancelled(); });
    m_policy.ResetRememberedExistsChoice();
    m_policy.SetCancelCheck([this] { return IsCancelled(); });
    m_dialog.SetFileRange(m_result.SourceCount);
    LoadSettings();
    if (m_tool.MergesSources) {
        MergeSources();
    } else {
        for (int i = 0;
             i < m_result.SourceCount && m_result.End == ToolJobResult::Ending::Completed && !IsCancelled();) {
            // The bar shows the position, the text the source: for source 0 of 2 it stands at 0,
            // then moves to 1 with source 0 still named, until the next round names source 1.
            ShowFileProgress(i, i);
            const bool converted = OnePartPerPage() ? SplitSource(i) : ReduceSource(i);
            m_result.ConvertedCount += converted ? 1 : 0;
            ++i;
            ShowFileProgress(i, i - 1);
        }
    }
    // Stopped wins over a cancel: only a job still marked completed becomes cancelled.
    if (m_result.End == ToolJobResult::Ending::Completed && m_dialog.JobState().Get() == m_cancelCode)
        m_result.End = ToolJobResult::Ending::Cancelled;
    m_settings.reset();
    return m_result;
}

void CToolJobDriver::LoadSettings()
{
    m_settings = std::make_unique<PDFBuildSettings>();
    m_tool.LoadSettings(*m_settings, m_options);
}

DestinationPlacement CToolJobDriver::PlacementFor(const QString& destination)
{
    return m_policy.PlacementFor(destination);
}

bool CToolJobDriver::IsCancelled()
{
    // Check is the call at which a pause holds the job, so this may block; IsJobCancelled reads
    // the same state with Get.
    return m_dialog.JobState().Check() == m_cancelCode;
}

bool CToolJobDriver::OnePartPerPage() const
{
    return m_tool.CutsIntoParts(*m_settings);
}

CPageList::Pages CToolJobDriver::BuildPageList(int pageCount)
{
    return m_tool.BuildPageList(*m_settings, pageCount);
}

QString CToolJobDriver::ReduceDestinationName(int i) const
{
    // Only ReduceSource calls this, for tools whose table entry fills DestinationName; merge and
    // split leave it empty and never come here.
    const DragDropFileItem& item = m_sources.at(static_cast<size_t>(i));
    return m_tool.DestinationName(m_options, item);
}

QString CToolJobDriver::PartDestinationName(int i, int part) const
{
    const DragDropFileItem& item = m_sources.at(static_cast<size_t>(i));
    return m_tool.PartDestinationName(m_options, item, part);
}

// ---------------------------------------------------------------------------
// The three shapes of a job

void CToolJobDriver::MergeSources()
{
    Document document = OpenDestination(CDestinationNames::MakeMergeDestinationName(m_options));
    // The converted count stays 0, and End tells the cases apart: Stopped after a failure, still
    // Completed after a skip.
    if (!document)
        return;
    m_documentFailed = false;
    int placed = 0;
    // A page error ends the whole merge, but a source whose opening returns -1 places 0 pages and
    // the next one is tried.
    for (int i = 0; i < m_result.SourceCount && !m_documentFailed && !IsCancelled();) {
        ShowFileProgress(i, i);
        const int sourcePlaced = PlaceSource(*document, i);
        placed += sourcePlaced;
        m_result.ConvertedCount += sourcePlaced > 0 ? 1 : 0;
        ++i;
        ShowFileProgress(i, i - 1);
    }
    // One document holds every source: when it is not written, none is.
    if (m_documentFailed)
        m_result.End = ToolJobResult::Ending::Stopped;
    // With three sources counted and Finish failing, the count goes back from 3 to 0.
    if (!FinishDestination(document, placed))
        m_result.ConvertedCount = 0;
}

bool CToolJobDriver::ReduceSource(int i)
{
    Document document = OpenDestination(ReduceDestinationName(i));
    if (!document)
        return false;
    m_documentFailed = false;
    const int placed = PlaceSource(*document, i);
    return FinishDestination(document, placed);
}

bool CToolJobDriver::SplitSource(int i)
{
    const QString& path = m_sources.at(static_cast<size_t>(i)).FullPath;
    int pageCount = 0;
    // A source that does not open (or whose password was not given) is
    // passed over before any destination is begun for it.
    if (!CPdfFileInfoReader::GetPdfPageCount(path, pageCount, m_opener, *this))
        return false;
    // The range depends on this source's page count, so it must be in the settings before the list
    // is built.
    if (m_tool.LoadSourceRange)
        m_tool.LoadSourceRange(*m_settings, m_options, pageCount);
    const CPageList::Pages list = BuildPageList(pageCount);
    // Tools without PagesPerPart write one page per file. Ten list entries at 4 per part give the
    // ranges [0, 4), [4, 8) and [8, 10), numbered 1, 2 and 3.
    const size_t perPart = m_tool.PagesPerPart ? static_cast<size_t>(m_tool.PagesPerPart(m_options, pageCount)) : 1;
    m_dialog.SetPageRange(static_cast<int>(list.size()));
    ShowPageProgress(0, list.size());
    int written = 0;
    size_t k = 0;
    while (k < list.size() && m_result.End == ToolJobResult::Ending::Completed && !IsCancelled()) {
        // Part numbers follow the list, so a skipped part never lends its name to the next.
        const size_t end = std::min(k + perPart, list.size());
        Document document = OpenDestination(PartDestinationName(i, static_cast<int>(k / perPart) + 1));
        if (!document) {
            // A skipped part is stepped over whole. After a failure End is Stopped, and the loop
            // ends at its next test.
            k = end;
            ShowPageProgress(k, list.size());
            continue;
        }
        m_documentFailed = false;
        int source = -1;
        int placed = 0;
        try {
            // Each part is a PDF object of its own, and a source handle belongs to the object that
            // opened it, so the source is opened again for every part.
            source = m_opener.OpenSourcePdf(document->Pdf(), path);
            if (source != -1)
                placed = PlacePages(*document, source, list, k, end, i);
        } catch (const PdfLibError& error) {
            ReportError(error, document->DestinationName());
        }
        written += FinishDestination(document, placed) ? 1 : 0;
        // The remaining parts would read the same source, so they are given up; parts already
        // written still make the source count as converted.
        if (source == -1 || m_documentFailed)
            break;
    }
    return written > 0;
}

int CToolJobDriver::PlaceSource(CDestinationDocument& document, int i)
{
    int placed = 0;
    // PlacePages catches the library errors of single pages itself; the catch below is for
    // opening, counting and closing the source.
    try {
        const QString& path = m_sources.at(static_cast<size_t>(i)).FullPath;
        const int source = m_opener.OpenSourcePdf(document.Pdf(), path);
        if (source == -1) {
            // A file left locked was the user's choice; a damaged one is told.
            if (PDF_get_errnum(document.Pdf()) != PdfErrPdiPassword)
                ReportLibraryError(document.Pdf(), path, m_caption);
            return 0;
        }
        // Counted in the document that imports it: the source is read once.
        const CPageList::Pages list = BuildPageList(CPdfFileInfoReader::GetPageCount(document.Pdf(), source));
        m_dialog.SetPageRange(static_cast<int>(list.size()));
        ShowPageProgress(0, list.size());
        size_t k = 0;
        placed = PlacePages(document, source, list, k, list.size(), i);
        // Its file is still read when the document is written.
        CSourcePdfOpener::ClosePdiDocument(document.Pdf(), source);
    } catch (const PdfLibError& error) {
        ReportError(error, document.DestinationName());
    }
    return placed;
}

int CToolJobDriver::PlacePages(CDestinationDocument& document, int source, const CPageList::Pages& list, size_t& k,
                               size_t end, int i)
{
    CPagePlacer placer(document, *m_settings);
    int placed = 0;
    // k moves past an entry even when it placed nothing, so the page bar can reach its end while
    // placed is lower. After an error k stays on the failing entry.
    while (k < end && !IsCancelled()) {
        document.SourceFailed = false;
        try {
            placed += placer.PlacePdfPageForBuild(source, list[k], QStringLiteral("0"), i) ? 1 : 0;
        } catch (const PdfLibError& error) {
            // The document cannot be written after this: its other pages are
            // left out. A cancel keeps the pages placed before it.
            ReportError(error, document.DestinationName());
            break;
        }
        ++k;
        ShowPageProgress(k, list.size());
    }
    return placed;
}

// ---------------------------------------------------------------------------
// Destinations

CToolJobDriver::Document CToolJobDriver::OpenDestination(const QString& firstName)
{
    // Null has two meanings for the callers: on a skip End stays as it was and the job goes on;
    // without a free name, or when the document cannot be begun, End becomes Stopped.
    const CDestinationExistsPolicy::Resolution resolution = m_policy.ResolveDestination(firstName);
    if (resolution.NoFreeName) {
        ShowMessage(MessageIcon::Error, QStringLiteral("Building "), CDestinationDocument::NoFreeNameText(firstName));
        m_result.End = ToolJobResult::Ending::Stopped;
        return nullptr;
    }
    if (resolution.Skip)
        return nullptr;
    auto document = std::make_unique<CDestinationDocument>(*m_settings, *this, true);
    document->SetCaption(m_caption);
    // The chain stops at the first step that fails, and the half-begun document is then destroyed
    // on return.
    if (document->CreatePdfObject(resolution.Path) && document->BeginDestinationDocument(resolution.Path)
        && document->ApplyToolDocumentSettings(m_caption))
        return document;
    m_result.End = ToolJobResult::Ending::Stopped;
    return nullptr;
}

bool CToolJobDriver::FinishDestination(Document& document, int placed)
{
    // All three must hold: 5 placed pages in a failed document give false, and Finish is passed 5,
    // 0, 0.
    const bool written = placed > 0 && !m_documentFailed && !document->SourceFailed;
    const QString name = document->DestinationName();
    try {
        // Called even when nothing is to be written, so that a begun document is ended. Both ways
        // out destroy the document before the next destination is opened.
        document->Finish(placed, written ? 1 : 0, 0);
    } catch (const PdfLibError& error) {
        ReportError(error, name);
        document.reset();
        return false;
    }
    document.reset();
    return written;
}

// ---------------------------------------------------------------------------
// Progress and messages

void CToolJobDriver::ShowFileProgress(int position, int shownSource)
{
    ProgressLine line;
    line.position = position;
    if (shownSource >= 0 && shownSource < m_result.SourceCount)
        line.name = LocalFileName::Display(m_sources.at(static_cast<size_t>(shownSource)).FullPath);
    // The count text uses converted sources, the percentage visited ones: with 4 sources, 2
    // visited and 1 converted, they are built from 1 of 4 and 2 of 4.
    line.count = CProgressText::CountText(m_result.ConvertedCount, m_result.SourceCount);
    line.percent = CProgressText::PercentText(position, m_result.SourceCount);
    m_dialog.ShowFiles(line);
}

void CToolJobDriver::ShowPageProgress(size_t done, size_t total)
{
    ProgressLine line;
    line.position = static_cast<int>(done);
    line.count = CProgressText::CountText(static_cast<int>(done), static_cast<int>(total));
    line.percent = CProgressText::PercentText(static_cast<int>(done), static_cast<int>(total));
    m_dialog.ShowPages(line);
}

void CToolJobDriver::ShowMessage(MessageIcon icon, const QString& caption, const QString& text)
{
    m_dialog.Ask(MakeRequest(icon, caption, text));
}

void CToolJobDriver::ReportLibraryError(PDF* pdf, const QString& path, const QString& caption)
{
    // Counts the error but leaves m_documentFailed alone, so a merge can go on with its next
    // source.
    ++m_result.ErrorCount;
    ShowMessage(MessageIcon::Error, caption,
                CLibraryErrorText::Text(PDF_get_errnum(pdf), PDF_get_errmsg(pdf), path, PDF_get_errreason(pdf)));
}

bool CToolJobDriver::IsJobCancelled()
{
    return m_dialog.JobState().Get() == m_cancelCode;
}

void CToolJobDriver::ReportError(const PdfLibError& error, const QString& path)
{
    // A cancel is no error: the job ends with what was placed so far.
    if (error.category() == PdfLibError::Category::Cancelled)
        return;
    // FinishDestination reads this flag and reports the document as not written. End changes below
    // only for errors of the destination, so after others a job with a document per source or part
    // goes on with the next source.
    m_documentFailed = true;
    // The next file would go to the same disk: a full one is not tried again.
    if (CLibraryErrorText::IsDestinationError(error.number()))
        m_result.End = ToolJobResult::Ending::Stopped;
    ++m_result.ErrorCount;
    ShowMessage(MessageIcon::Error, m_caption,
                CLibraryErrorText::Text(error.number(), error.message().c_str(), path, error.reason().c_str()));
}
