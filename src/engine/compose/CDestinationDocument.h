#pragma once

#include <QString>

#include <string>

struct DestinationPlacement;
struct PDF;
struct PDFBuildSettings;
class CTargetFolder;
class IJobMessages;

// One destination document of a job, from its PDF layer object to its
// close: the document-wide parameters (compatibility, passwords,
// permissions), the document settings, the per-page transition and crop
// box, the page state while pages are placed, and the end.
//
// The destination file is written only when the document is finished with
// something placed: until then an existing file at the destination stays as
// it was, and a document that is given up (nothing placed, a fault on a
// page, or destruction without Finish) leaves no file behind.
//
// Used on the job's worker thread only.
class CDestinationDocument
{
public:
    // `hasPdfSources`: the job's type filter takes PDF files, which always
    // makes the document PDF 1.6.
    CDestinationDocument(PDFBuildSettings& settings, IJobMessages& messages, bool hasPdfSources);
    ~CDestinationDocument();

    CDestinationDocument(const CDestinationDocument&) = delete;
    CDestinationDocument& operator=(const CDestinationDocument&) = delete;

    // Makes the PDF layer object and sets the document-wide parameters.
    // False for an empty name or when no object can be made (no message),
    // and, after a message, when the security settings want a password that
    // is missing or that the PDF layer refuses.
    bool CreatePdfObject(const QString& destinationName);
    // Begins the document in the folder and with the placement the job
    // gives (IJobMessages::PlacementFor). False, after a message, when the
    // destination cannot be created or the PDF layer fails.
    bool BeginDestinationDocument(const QString& destinationName);
    // The settings of a build document, or of a tool's (warnings and
    // information only); a PDF layer error is reported with `caption`.
    // False after a reported error.
    bool ApplyBuildDocumentSettings();
    bool ApplyToolDocumentSettings(const QString& caption);

    // The caption of the reports about this document ("Building" by default).
    void SetCaption(const QString& caption) { m_caption = caption; }

    // Per page, right after it is begun: transition and duration in
    // full-screen mode, then the crop box. `convertedCount` feeds the random
    // transition.
    void SetPageOptions(int convertedCount);
    void SetCropBox();

    // Ends the document: closes the open page and the stamp images and, when
    // something was placed, writes it. "One to One" (buildMode 0) counts the
    // document as empty when its source placed nothing (`sourceResult` 0),
    // "All to One" when no source was converted, and either when no page was
    // begun. After a fault on a page (SourceFailed) nothing more is asked of
    // the PDF layer: the document is given up. The object is released in every case. A PDF layer error
    // while writing throws PdfLibError (the object is released all the same).
    // True when the destination file has been written.
    bool Finish(int convertedCount, int sourceResult, int buildMode);

    // Ends the open page (if any): written, or, when the job is cancelled
    // while it is written, given up (PageCounter no longer counts it, and
    // the cancel error passes on). PageOpen and CellIndex are 0 after it.
    void EndPage();

    bool HasPdfObject() const { return m_pdf != nullptr; }
    PDF* Pdf() const { return m_pdf; }
    const QString& DestinationName() const { return m_destinationName; }

    // Page state while pages are placed (see CPagePlacer).
    int PageOpen = 0;
    int CellIndex = 0;
    int PageCounter = 0; // pages begun in this document
    bool SourceFailed = false; // a fault while placing a page of the current source

    // Parameter values, by the settings (exposed for their tables).
    static const char* GetCompatibility(int securityLevel, bool hasPdfSources);
    static std::string ComposePermissions(const PDFBuildSettings& s);
    static const char* GetOpenAction(int pageFitChoice);
    static const char* GetOpenMode(int pageModeChoice);
    static int GetPageDuration(const PDFBuildSettings& s);
    // The effect index of "Random" for a page begun at `msecsSinceEpoch`.
    static int PickRandomTransition(qint64 msecsSinceEpoch, int convertedCount);

    // The message when `destinationName` cannot be created: a folder that
    // is missing, on a read-only disk or that the user may not write into
    // is named as such;
    // otherwise the PDF layer's `writerReason` (PDF_get_errreason) when it
    // gave one, else the file is said to be in use or read-only.
    static QString CreateFailedText(const QString& destinationName, const QString& writerReason = QString());

    // The message when no numbered name of `firstName` is free.
    static QString NoFreeNameText(const QString& firstName);

    // Whether `destinationName` can be written, without touching an
    // existing file there; looked up in `folder` (the job opened it), else in
    // the folder opened by path. True when the folder cannot be opened: the
    // PDF layer then says why.
    static bool TestCreateFile(const QString& destinationName, const CTargetFolder* folder = nullptr);

private:
    void SetDocumentParameters();
    void SetPlacement(const DestinationPlacement& placement);
    // False, after the message, when the opened folder's volume has less
    // room than the placement asks or does not answer within a bound; and
    // without a message when the job is cancelled while it is asked.
    bool CheckRoom(const QString& destinationName, const DestinationPlacement& placement);
    void SetDocumentInfo();
    void SetViewerPreferences();
    void LoadEmbeddedFonts();
    void CloseStampResources();
    void GiveUp();

    PDFBuildSettings& m_settings;
    IJobMessages& m_messages;
    bool m_hasPdfSources;
    PDF* m_pdf = nullptr;
    QString m_destinationName;
    bool m_documentBegun = false;
    QString m_caption = QStringLiteral("Building");
};
