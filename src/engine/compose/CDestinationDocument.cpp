/*
 * Carries one destination PDF from the creation of the library object to the written file or to
 * its disposal. The order of calls is CreatePdfObject, BeginDestinationDocument, one of the two
 * Apply methods, then for each page SetPageOptions and SetCropBox, and at last Finish. The methods
 * share m_pdf, the public page counters and the stamp handles kept in the caller's settings.
 * GiveUp is the common way out: it deletes the object and resets that state, and it runs before a
 * new object is made, at the end of Finish and on destruction. Library faults arrive as
 * PdfLibError, which the create, begin and apply steps turn into a message and false, while Finish
 * passes on what is not a cancel.
 */
#include "engine/compose/CDestinationDocument.h"

#include "engine/base/IJobMessages.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/PDFBuildSettings.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/CSourceFileGate.h"
#include "pdflib/PdfLib.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "platform/CTargetFolder.h"
#include "platform/LocalFileName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

namespace {

// 0 when new files can be made in `folder`, else why not (EROFS: its disk is read-only).
int folderRefusal(const QString& folder)
{
    // Making a new entry needs both write and search rights on the folder. The errno is handed
    // back so that CreateFailedText can tell EROFS from a lack of rights.
    return ::access(LocalFileName::Encode(folder).constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool isOnReadOnlyDisk(const QString& folder)
{
    // The struct keyword is needed here, because the function statvfs has the same name as the
    // type.
    struct statvfs volume {
    };
    // A failed query counts as "not read-only", so CreateFailedText also looks for EROFS from
    // folderRefusal.
    return ::statvfs(LocalFileName::Encode(folder).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

// Opened for writing without truncation: the old content must survive
// until the new document is complete.
bool opensForWriting(int folder, const char* name)
{
    // Without O_CREAT and O_TRUNC the probe neither makes nor empties a file. O_NONBLOCK keeps the
    // open from waiting on a special file, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::openat(folder, name, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

// The folder of `destinationName`, opened by path; null when it cannot be.
std::shared_ptr<const CTargetFolder> openFolderOf(const QString& destinationName)
{
    const QByteArray folder = LocalFileName::Encode(CDestinationNames::GetSourceFolder(destinationName));
    auto opened = std::make_shared<CTargetFolder>();
    // A null byte inside the name would end the path early in a system call and so reach another
    // folder; such a name is refused before anything is opened.
    if (folder.isEmpty() || folder.contains('\0') || !opened->openFolder(folder.toStdString()))
        return nullptr;
    return opened;
}

// The bytes left on the opened folder's volume (-1: it does not say),
// asked on the worker of the folder's place while it answers, however
// slowly: none when the place falls silent, or the job was cancelled.
std::optional<long long> roomOf(const QString& path, std::shared_ptr<const CTargetFolder> folder,
                                IJobMessages& messages)
{
    // State shared by the waiting thread and the place's worker. `bytes` stays empty if the query
    // did not run, and `ended` says that no answer will follow.
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<long long> bytes;
        bool ended = false;
    };
    // Held by shared ownership because the wait can end on a cancel while the worker is still
    // busy; the late answer then writes into memory that the callbacks keep alive. The folder is
    // moved into the query for the same reason.
    const auto answer = std::make_shared<Answer>();
    // Not waited for in the door: the wait below also looks at Cancel.
    CPlaceGates::Instance().Submit(
        CBoundedPathQuery::PlaceOf(path),
        [answer, folder = std::move(folder)] {
            // The volume is asked before the lock is taken, so a slow disk does not block the
            // waiting thread from looking at Cancel.
            const long long bytes = folder->availableBytes();
            const std::lock_guard lock(answer->mutex);
            answer->bytes = bytes;
        },
        [answer](bool) {
            // The flag passed in is ignored: whichever way the query ended, the waiter is
            // released, and an empty `bytes` tells it that no answer came.
            const std::lock_guard lock(answer->mutex);
            answer->ended = true;
            answer->given.notify_all();
        });
    constexpr std::chrono::milliseconds kLookAtCancelEvery{100};
    std::unique_lock lock(answer->mutex);
    // The condition is checked again after each wake-up, so a spurious one does no harm, and a
    // cancel is noticed after about 100 ms at the latest.
    while (!answer->ended && !messages.IsJobCancelled())
        answer->given.wait_for(lock, kLookAtCancelEvery);
    // Still read under the lock. An answer that has arrived is used even if the job was cancelled
    // meanwhile; the caller tells a cancel from a silent disk by asking IsJobCancelled itself.
    return answer->ended ? answer->bytes : std::nullopt;
}

const char* boolText(bool on)
{
    return on ? "true" : "false";
}

const QString kCreateFailedCaption = QStringLiteral("Building ");
const QString kPasswordMissing =
    QStringLiteral("The password of the PDF security settings is missing or can't be read.\n"
                   "Please enter it again in \"PDF Security\" settings.");
// %1 takes the reason stored with the settings, filled in by CreatePdfObject.
const QString kPasswordUnreadable =
    QStringLiteral("The password of the PDF security settings is stored, but can't be read now: %1.\n"
                   "It is kept as it is stored, and builds can use it again once its key is back; "
                   "or enter it again in \"PDF Security\" settings.");

void closeImage(PDF* pdf, int& handle)
{
    // A negative handle stands for no open image and is left untouched, so a refused stamp image
    // keeps its -1.
    if (handle >= 0) {
        PDF_close_image(pdf, handle);
        handle = PDFBuildSettings::kNoHandle;
    }
}

// Handles of -1 (refused) stay: the stamp stays out for the rest of the job.
void forgetFont(int& handle)
{
    // No library call is made, just the number is dropped. GiveUp uses this for image handles too,
    // because deleting the object ends them all.
    if (handle >= 0)
        handle = PDFBuildSettings::kNoHandle;
}

} // namespace

// Settings and messages are kept by reference and must outlive this object: even the destructor
// still resets stamp handles in the settings.
CDestinationDocument::CDestinationDocument(PDFBuildSettings& settings, IJobMessages& messages, bool hasPdfSources)
    : m_settings(settings)
    , m_messages(messages)
    , m_hasPdfSources(hasPdfSources)
{
}

CDestinationDocument::~CDestinationDocument()
{
    GiveUp();
}

// PDF sources win over the security level: level 1 gives "1.3" alone but "1.6" with PDF sources.
// Level 0 and levels above 3 fall to the default.
const char* CDestinationDocument::GetCompatibility(int securityLevel, bool hasPdfSources)
{
    if (hasPdfSources)
        return "1.6";
    switch (securityLevel) {
    case 1: return "1.3";
    case 2: return "1.4";
    case 3: return "1.5";
    default: return "1.6";
    }
}

std::string CDestinationDocument::ComposePermissions(const PDFBuildSettings& s)
{
    // The last four words are added from level 2 on. At level 1 with printing and assembling both
    // disabled, the list is just "noprint ".
    const bool strong = s.Security.SecurityLevel >= 2;
    const std::array<std::pair<bool, const char*>, 8> words = {{
        {s.Security.DisablePrintPermission != 0, "noprint "},
        {s.Security.DisableModifyPermission != 0, "nomodify "},
        {s.Security.DisableCopyAndExtractPermission != 0, "nocopy "},
        {s.Security.DisableCommentPermission != 0, "noannots "},
        {strong && s.Security.DisableAssemblePermission != 0, "noassemble "},
        {strong && s.Security.DisableAccessPermission != 0, "noaccessible "},
        {strong && s.Security.DisableFormFieldFillingPermission != 0, "noforms "},
        {strong && s.Security.DisableHRPrintPermission != 0, "nohiresprint "},
    }};
    std::string list;
    // Each word brings its own trailing space, so they join without a separator; printing and
    // copying disabled give "noprint nocopy ". With nothing disabled the list stays empty.
    for (const auto& [on, word] : words) {
        if (on)
            list += word;
    }
    return LibraryText(list).str();
}

const char* CDestinationDocument::GetOpenAction(int pageFitChoice)
{
    static const char* const actions[] = {"type fitwidth", "type fitheight", "type fitwindow", "type fitvisible",
                                          "type fitvisiblewidth"};
    // Choice 5 has no entry in the table and shares the fallback with values out of range, so the
    // index never leaves the array.
    return pageFitChoice >= 0 && pageFitChoice < 5 ? actions[pageFitChoice] : "type fitvisibleheight";
}

const char* CDestinationDocument::GetOpenMode(int pageModeChoice)
{
    static const char* const modes[] = {"none", "bookmarks", "thumbnails"};
    // Choice 3 gets "fullscreen" through the fallback. SetPageOptions tests for the same 3 before
    // it sets transitions.
    return pageModeChoice >= 0 && pageModeChoice < 3 ? modes[pageModeChoice] : "fullscreen";
}

int CDestinationDocument::GetPageDuration(const PDFBuildSettings& s)
{
    static constexpr int seconds[] = {1, 2, 3, 4, 5, 10, 15, 30};
    const int choice = s.ViewerOptions.PDFPageTransitionDuration_ComboIndex;
    // Choices 0 to 7 index the table, so 5 means 10 seconds; another value takes the custom number
    // of seconds from the settings.
    return choice >= 0 && choice < 8 ? seconds[choice] : s.ViewerOptions.PDFPageTransitionCustomDurationSeconds;
}

// The result is fixed by its two arguments and lies in 0..11. For 1500 ms and a count of 2: s = 1,
// m = 500, the seed is 501 ^ 500 = 1, the generator starts at 4 and yields 193084, and (193084 +
// 2) % 12 = 6. Pages begun in the same millisecond with the same count get the same effect.
int CDestinationDocument::PickRandomTransition(qint64 msecsSinceEpoch, int convertedCount)
{
    const quint32 s = static_cast<quint32>(msecsSinceEpoch / 1000);
    const quint32 m = static_cast<quint32>(msecsSinceEpoch % 1000);
    const quint32 seed = ((s % 65536) + m) ^ m;
    std::minstd_rand generator(seed + static_cast<quint32>(convertedCount) + 1); // a zero seed is not allowed
    const quint64 r = generator();
    // A negative count is taken as 0 here; cast to an unsigned type it would become a huge number.
    return static_cast<int>((r + static_cast<quint64>(std::max(convertedCount, 0))) % 12);
}

// The causes are tested from the most specific to the most general, and the first that fits is
// told. An empty name skips the folder tests and ends at the writer's reason or the general text.
QString CDestinationDocument::CreateFailedText(const QString& destinationName, const QString& writerReason)
{
    const QString failed = QStringLiteral("Creating destination PDF file failed.\n");
    const QString folder = QFileInfo(destinationName).absolutePath();
    if (!destinationName.isEmpty() && !LocalFileName::IsFolder(folder))
        return failed + QStringLiteral("The folder \"%1\" does not exist.").arg(LocalFileName::Display(folder));
    // A read-only disk is no question of rights: nobody can write there.
    if (!destinationName.isEmpty() && (isOnReadOnlyDisk(folder) || folderRefusal(folder) == EROFS))
        return failed
               + QStringLiteral("The folder \"%1\" is on a read-only disk: nothing can be written there.")
                     .arg(LocalFileName::Display(folder));
    // Rights on the folder matter for a new file. When the file already exists, this cause is
    // passed over and the writer's reason or the general text is used.
    if (!destinationName.isEmpty() && !LocalFileName::Exists(destinationName) && folderRefusal(folder) != 0)
        return failed
               + QStringLiteral("You have no permission to create files in the folder \"%1\".")
                     .arg(LocalFileName::Display(folder));
    // Name and reason are put in by one arg call, so a "%2" inside the file name is not mistaken
    // for the second placeholder.
    if (!writerReason.isEmpty())
        return failed
               + QStringLiteral("\"%1\" can't be written: %2.")
                     .arg(LocalFileName::Display(destinationName), writerReason);
    return failed
           + QStringLiteral("Destination PDF file already exist and please check whether:\n"
                            "(1) the PDF file has been used by other programs.\n"
                            "(2) the PDF file has 'Read-only' or 'Hidden' attributes.");
}

// Goes through CreateFailedText, so a missing or read-only folder is still named ahead of the
// used-up numbers. The text shows the last number tried, as a bare file name.
QString CDestinationDocument::NoFreeNameText(const QString& firstName)
{
    return CreateFailedText(
        firstName,
        QStringLiteral("every numbered name up to \"%1\" is taken")
            .arg(LocalFileName::Display(CDestinationNames::GetFileNamePart(
                CDestinationNames::MakeNumberedFileName(firstName, CDestinationExistsPolicy::kMaxNumberedName)))));
}

bool CDestinationDocument::TestCreateFile(const QString& destinationName, const CTargetFolder* folder)
{
    // Keeps a folder opened here alive until the return, since `folder` then points into it.
    std::shared_ptr<const CTargetFolder> opened;
    if (!folder) {
        opened = openFolderOf(destinationName);
        // A folder that cannot be opened: the PDF layer says why.
        if (!opened)
            return true;
        folder = opened.get();
    }
    // The bare name is looked up relative to the opened folder, so the test still concerns the
    // same folder if its path is renamed or replaced meanwhile.
    const std::string name = LocalFileName::Encode(CDestinationNames::GetFileNamePart(destinationName)).toStdString();
    // With no such entry the question becomes whether the folder takes new files; 0 means it does.
    if (!folder->holds(name))
        return folder->checkWritable() == 0;
    // If the entry can't be examined, for example because it vanished since the look-up, the
    // answer is true as well, and the begin call decides.
    struct stat entry {
    };
    // A link is followed by the PDF layer's rule, which says why it refuses one.
    if (::fstatat(folder->descriptor(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(entry.st_mode))
        return true;
    // A folder with the destination's name is refused without trying to open it; other entries
    // must open for writing.
    return !S_ISDIR(entry.st_mode) && opensForWriting(folder->descriptor(), name.c_str());
}

bool CDestinationDocument::CreatePdfObject(const QString& destinationName)
{
    // Comes before the checks, so a former document is dropped even when this call then fails.
    GiveUp();
    if (destinationName.isEmpty())
        return false;
    const PDFBuildSettings& s = m_settings;
    // Level 0 means no security, so an empty password is then no obstacle. With security on, each
    // enabled password must have text.
    const bool missingPassword = s.Security.SecurityLevel != 0
                                 && ((s.Security.UserPasswordEnabled && s.UserPassword.empty())
                                     || (s.Security.OwnerPasswordEnabled && s.OwnerPassword.empty()));
    if (missingPassword) {
        // Never a weaker file than the settings ask for.
        const QStringList& unreadable = s.Security.UnreadablePasswords;
        // Chooses the text: one empty password listed as unreadable is enough to say that it is
        // stored but can't be read now, which keeps the user from thinking it was lost.
        const bool stored = (s.Security.UserPasswordEnabled && s.UserPassword.empty()
                             && unreadable.contains(QLatin1String("UserPassword")))
                            || (s.Security.OwnerPasswordEnabled && s.OwnerPassword.empty()
                                && unreadable.contains(QLatin1String("OwnerPassword")));
        m_messages.ShowMessage(MessageIcon::Error, m_caption,
                               stored ? kPasswordUnreadable.arg(s.Security.UnreadableReason) : kPasswordMissing);
        return false;
    }
    m_pdf = PDF_new();
    if (!m_pdf)
        return false;
    // The callbacks capture the messages object rather than `this`; it has to live as long as the
    // library object, which may call them up to PDF_delete.
    IJobMessages& messages = m_messages;
    PDF_set_cancel_check(m_pdf, [&messages] { return messages.IsJobCancelled(); });
    PDF_set_write_progress(m_pdf, [&messages](int percent) { messages.ShowWriteProgress(percent); });
    PDF_set_font_file_source(m_pdf, messages.FontFileSource());
    PDF_set_file_gate(m_pdf, CSourceFileGate::Make());
    m_destinationName = destinationName;
    try {
        SetDocumentParameters();
    } catch (const PdfLibError&) {
        // The report is given the library object, so it has to come before GiveUp deletes it.
        m_messages.ReportLibraryError(m_pdf, destinationName, m_caption);
        GiveUp();
        return false;
    }
    return true;
}

void CDestinationDocument::SetDocumentParameters()
{
    const PDFBuildSettings& s = m_settings;
    PDF_set_parameter(m_pdf, "compatibility", GetCompatibility(s.Security.SecurityLevel, m_hasPdfSources));
    // Passwords left enabled in the settings have no effect at level 0.
    if (s.Security.SecurityLevel == 0)
        return;
    if (s.Security.UserPasswordEnabled)
        PDF_set_parameter(m_pdf, "userpassword", s.UserPassword.c_str());
    // Permissions are set together with the owner password, because in PDF it is that password
    // which lifts the restrictions; with a user password alone they are left out.
    if (s.Security.OwnerPasswordEnabled) {
        PDF_set_parameter(m_pdf, "masterpassword", s.OwnerPassword.c_str());
        const std::string permissions = ComposePermissions(s);
        if (!permissions.empty())
            PDF_set_parameter(m_pdf, "permissions", permissions.c_str());
    }
}

// Checks come first and the library begins the document last, so a refused name or a full disk is
// told before anything is begun. On failure the library object stays until Finish, GiveUp or the
// next CreatePdfObject, and m_documentBegun is not set, so Finish writes nothing.
bool CDestinationDocument::BeginDestinationDocument(const QString& destinationName)
{
    if (!m_pdf)
        return false;
    const std::string name = LibraryPath(destinationName);
    DestinationPlacement placement = m_messages.PlacementFor(destinationName);
    // The destination is looked at and written in its folder, opened once:
    // by the job, else here. Only a folder that cannot be opened is left to
    // the PDF layer by path, which says why it cannot be written.
    if (!placement.Folder)
        placement.Folder = openFolderOf(destinationName);
    try {
        if (!TestCreateFile(destinationName, placement.Folder.get())) {
            // Looked up again just to give the message its reason, as TestCreateFile answers with
            // a plain false.
            const bool folder = LocalFileName::Stat(destinationName).isFolder;
            m_messages.ShowMessage(
                MessageIcon::Error, kCreateFailedCaption,
                CreateFailedText(destinationName, folder ? QStringLiteral("it is a folder") : QString()));
            return false;
        }
        if (!CheckRoom(destinationName, placement))
            return false;
        // Set before the library gets the placement callback, because that callback builds the
        // taken path from this name's folder.
        m_destinationName = destinationName;
        SetPlacement(placement);
        const int begun =
            placement.Folder
                ? PDF_begin_document_in(m_pdf, *placement.Folder, name.c_str(), m_settings.DocumentOptionList.c_str())
                : PDF_begin_document(m_pdf, name.c_str(), 0, m_settings.DocumentOptionList.c_str());
        // The library fails in two ways: a refused destination returns -1 with a reason to read,
        // other faults throw and are reported below.
        if (begun == -1) {
            m_messages.ShowMessage(MessageIcon::Error, kCreateFailedCaption,
                                   CreateFailedText(destinationName, QString::fromUtf8(PDF_get_errreason(m_pdf))));
            return false;
        }
    } catch (const PdfLibError&) {
        m_messages.ReportLibraryError(m_pdf, destinationName, m_caption);
        return false;
    }
    m_documentBegun = true;
    return true;
}

bool CDestinationDocument::CheckRoom(const QString& destinationName, const DestinationPlacement& placement)
{
    // Without an opened folder there is no volume to ask, and a need of 0 asks for no check.
    if (!placement.Folder || placement.SpaceNeeded == 0)
        return true;
    const QString folder = QFileInfo(destinationName).absolutePath();
    const std::optional<long long> room = roomOf(folder, placement.Folder, m_messages);
    if (!room) {
        // A cancel ends the job quietly; a volume that does not answer
        // would hold the writing too.
        if (!m_messages.IsJobCancelled())
            m_messages.ShowMessage(MessageIcon::Error, kCreateFailedCaption,
                                   CJobSources::DiskNotAnsweringText(CBoundedPathQuery::PlaceOf(folder)));
        return false;
    }
    // A volume that does not say is written to: the write then says why.
    const long long available = *room;
    // The need must be below the free bytes: 500 bytes needed pass with 501 free. A negative
    // answer means the volume does not say, and it passes too.
    if (available < 0 || placement.SpaceNeeded < static_cast<quint64>(available))
        return true;
    // The message names what is lacking, not the whole need: 800 needed with 500 free reports 300.
    // The subtraction can't wrap, since the need is at least the free amount here.
    m_messages.ShowMessage(
        MessageIcon::Error, kCreateFailedCaption,
        CJobSources::FreeSpaceShortageText(folder, placement.SpaceNeeded - static_cast<quint64>(available)));
    return false;
}

// The callback may run after BeginDestinationDocument has returned and its local placement is
// gone, so it holds its own copy of NameTaken. It also captures `this`, which is sound because the
// library object is deleted no later than the destructor.
void CDestinationDocument::SetPlacement(const DestinationPlacement& placement)
{
    // A name taken while the document was written gets the job's policy
    // again; the document then goes by the name it chose.
    PDF_set_placement(m_pdf, placement.Replace,
                      [this, nameTaken = placement.NameTaken](const std::string& taken, bool& replace) {
                          if (!nameTaken)
                              return std::string();
                          // The library passes a bare encoded file name, while the job's policy
                          // works with full paths, so the folder is put in front and the bytes are
                          // decoded.
                          const QString takenPath = CDestinationNames::GetSourceFolder(m_destinationName)
                                                    + LocalFileName::Decode(QByteArray::fromStdString(taken));
                          // `replace` goes through by reference: the policy can change it along
                          // with the name it returns.
                          const QString next = nameTaken(takenPath, replace);
                          // An empty answer means the policy offers no name; m_destinationName
                          // then keeps its value.
                          if (next.isEmpty())
                              return std::string();
                          // From here DestinationName() gives the name chosen last, so callers
                          // should read it after Finish rather than remember the one they passed
                          // in.
                          m_destinationName = next;
                          return LocalFileName::Encode(CDestinationNames::GetFileNamePart(next)).toStdString();
                      });
}

// Needs the object from CreatePdfObject. An error stops at the first failing step and is reported,
// but the document is not given up here; that is left to Finish or the destructor.
bool CDestinationDocument::ApplyBuildDocumentSettings()
{
    try {
        PDF_set_parameter(m_pdf, "imagewarning", "false");
        PDF_set_parameter(m_pdf, "fontwarning", "false");
        SetDocumentInfo();
        SetViewerPreferences();
        LoadEmbeddedFonts();
    } catch (const PdfLibError&) {
        m_messages.ReportLibraryError(m_pdf, m_destinationName, m_caption);
        return false;
    }
    return true;
}

// Leaves out viewer preferences and font embedding, and reports with the caller's caption instead
// of m_caption.
bool CDestinationDocument::ApplyToolDocumentSettings(const QString& caption)
{
    try {
        PDF_set_parameter(m_pdf, "imagewarning", "false");
        PDF_set_parameter(m_pdf, "fontwarning", "false");
        SetDocumentInfo();
    } catch (const PdfLibError&) {
        m_messages.ReportLibraryError(m_pdf, m_destinationName, caption);
        return false;
    }
    return true;
}

void CDestinationDocument::SetDocumentInfo()
{
    const PDFBuildSettings& s = m_settings;
    // Creator is set even when it is empty; the four entries below are skipped when they have no
    // text.
    PDF_set_info(m_pdf, "Creator", s.Creator.c_str());
    const std::pair<const char*, const LibraryText*> entries[] = {
        {"Author", &s.Author}, {"Subject", &s.Subject}, {"Title", &s.Title}, {"Keywords", &s.Keywords}};
    for (const auto& [key, value] : entries) {
        if (!value->empty())
            PDF_set_info(m_pdf, key, value->c_str());
    }
    if (!s.BaseLink.empty())
        PDF_set_parameter(m_pdf, "base", s.BaseLink.c_str());
}

void CDestinationDocument::SetViewerPreferences()
{
    const PDFBuildSettings& s = m_settings;
    const std::pair<const char*, int> hides[] = {{"hidetoolbar", s.ViewerOptions.HideToolBarEnabled},
                                                 {"hidemenubar", s.ViewerOptions.HideMenuBarEnabled},
                                                 {"hidewindowui", s.ViewerOptions.HideWindowControlsEnabled},
                                                 {"displaydoctitle", s.ViewerOptions.DisplayPDFFileTitleEnabled}};
    // A preference that is off is not mentioned at all, which leaves the library's default in
    // force.
    for (const auto& [key, on] : hides) {
        if (on)
            PDF_set_parameter(m_pdf, key, boolText(true));
    }
    PDF_set_parameter(m_pdf, "openaction", GetOpenAction(s.ViewerOptions.PDFPageFitOptions));
    PDF_set_parameter(m_pdf, "openmode", GetOpenMode(s.ViewerOptions.OpenPDFDocumentPageMode_ComboIndex));
}

void CDestinationDocument::LoadEmbeddedFonts()
{
    const PDFBuildSettings& s = m_settings;
    if (!s.FontOptions.EnableFontEmbedStatus)
        return;
    // Set ahead of the loads below, so that it already holds for the fonts they embed.
    PDF_set_parameter(m_pdf, "autosubsetting", boolText(s.FontOptions.EnableFontSubsettingStatus != 0));
    if (s.FontOptions.FontEmbedIntoPDFDocMode != 0)
        return; // every stamp font is embedded as it is first loaded
    // Each stamp font is held in two forms: the library text is what gets loaded, the wide name is
    // what is looked up in the user's selection.
    const std::pair<const LibraryText*, const QString*> stamps[] = {
        {&s.HeaderStamp.FontName, &s.HeaderFooter.Header.TextFontName},
        {&s.FooterStamp.FontName, &s.HeaderFooter.Footer.TextFontName},
        {&s.WatermarkStamp.FontName, &s.Watermarks.TextWatermarkFontName}};
    for (const auto& [name, wideName] : stamps) {
        // The PDF layer keeps the font embedded for the document; the stamp
        // code's later load of the same font gets the embedded one.
        if (!name->empty() && s.FontOptions.SelectedFontMru.contains(*wideName, Qt::CaseSensitive))
            PDF_load_font(m_pdf, name->c_str(), 0, s.StampFontEncoding.c_str(), "embedding true");
    }
}

void CDestinationDocument::SetPageOptions(int convertedCount)
{
    const PDFBuildSettings& s = m_settings;
    // Transition and duration are for full-screen documents (choice 3); in other modes the page
    // keeps none.
    if (s.ViewerOptions.OpenPDFDocumentPageMode_ComboIndex != 3)
        return;
    int effect = s.ViewerOptions.PDFPageTransitionEffect_ComboIndex;
    // Choice 12 is "Random" and is replaced by a real effect from 0 to 11, drawn anew for each
    // page.
    if (effect == 12)
        effect = PickRandomTransition(QDateTime::currentMSecsSinceEpoch(), convertedCount);
    // An effect out of range, or a missing name table, sets no transition, but the duration below
    // is still set.
    if (s.PDFPageTransitionEffectNames && effect >= 0 && effect < 12)
        PDF_set_parameter(m_pdf, "transition", s.PDFPageTransitionEffectNames[effect]);
    PDF_set_value(m_pdf, "duration", GetPageDuration(s));
}

void CDestinationDocument::SetCropBox()
{
    const PDFBuildSettings& s = m_settings;
    // With all four crops at 0 no crop box is written. One non-zero crop is enough to set all four
    // corners, which the settings hold already computed.
    if (!s.HasFixedPageSize() || (s.CropTop == 0 && s.CropLeft == 0 && s.CropRight == 0 && s.CropBottom == 0))
        return;
    PDF_set_value(m_pdf, "CropBox/llx", s.CropBoxLowerLeftX);
    PDF_set_value(m_pdf, "CropBox/lly", s.CropBoxLowerLeftY);
    PDF_set_value(m_pdf, "CropBox/urx", s.CropBoxUpperRightX);
    PDF_set_value(m_pdf, "CropBox/ury", s.CropBoxUpperRightY);
}

// Images are closed in the library, whereas for fonts just the handle is dropped. This must run
// while the object exists, so Finish calls it between the last page and PDF_close.
void CDestinationDocument::CloseStampResources()
{
    PDFBuildSettings& s = m_settings;
    for (PDFBuildSettings::PageStampRecord* stamp : {&s.HeaderStamp, &s.FooterStamp, &s.WatermarkStamp}) {
        closeImage(m_pdf, stamp->ImageHandle);
        forgetFont(stamp->FontHandle);
    }
}

bool CDestinationDocument::Finish(int convertedCount, int sourceResult, int buildMode)
{
    if (!m_pdf)
        return false;
    // Tested before EndPage, so a page broken off halfway is not completed.
    if (SourceFailed) {
        // A fault while placing a page: the half-made document is dropped.
        GiveUp();
        return false;
    }
    // A document without a page is empty whatever the counts say: in "All to
    // One" the converted sources may all have gone to TIFF page files.
    bool written = false;
    try {
        try {
            EndPage();
        } catch (const PdfLibError& error) {
            // A cancel during the last page is swallowed here: EndPage has already taken that page
            // out of the count, and the earlier ones go on to be written. If it was the sole page,
            // PageCounter is now 0 and the document counts as empty.
            if (error.category() != PdfLibError::Category::Cancelled)
                throw; // else the pages before it are written
        }
        CloseStampResources();
        // An empty document is not written: the destination keeps what it held.
        const bool empty = PageCounter == 0 || (buildMode == 0 ? sourceResult == 0 : convertedCount == 0);
        // A document the layer failed (its disk filled) writes nothing.
        if (m_documentBegun && !empty && !PDF_document_failed(m_pdf)) {
            // This is where the file comes into being. `written` is set after the call, so a throw
            // leaves it false.
            PDF_close(m_pdf);
            written = true;
        }
    } catch (const PdfLibError& error) {
        // The object is released before the error is passed on; the caught error is a separate
        // object and can still be read.
        GiveUp();
        // A cancelled close (a document written whole) leaves no file and
        // has nothing to tell: the job says it was cancelled.
        if (error.category() == PdfLibError::Category::Cancelled)
            return false;
        throw;
    }
    // Reached for written and empty documents alike; an empty one is deleted here without
    // PDF_close.
    GiveUp();
    return written;
}

void CDestinationDocument::EndPage()
{
    // The page state is cleared before the library call, so it is 0 even when the call throws. The
    // old value is kept to know whether a page was really open.
    const int open = PageOpen;
    PageOpen = 0;
    CellIndex = 0;
    try {
        PDF_end_page(m_pdf);
    } catch (const PdfLibError& error) {
        // A cancel gave up the page being ended; the pages before it stay.
        if (error.category() == PdfLibError::Category::Cancelled && open)
            --PageCounter;
        // Passed on after the correction: a cancel while the third page ends lowers PageCounter
        // from 3 to 2. Without an open page nothing was counted, so nothing is taken off.
        throw;
    }
}

// Can be called repeatedly and without an object: it then just resets the state. m_destinationName
// is kept, so DestinationName() still answers after Finish.
void CDestinationDocument::GiveUp()
{
    // Handles belong to the document; the next one loads its own.
    for (PDFBuildSettings::PageStampRecord* stamp :
         {&m_settings.HeaderStamp, &m_settings.FooterStamp, &m_settings.WatermarkStamp}) {
        // Image handles are dropped without closing them, because the PDF_delete below discards
        // the document they belong to. A number left behind would be taken for an image of the
        // next document.
        forgetFont(stamp->ImageHandle);
        forgetFont(stamp->FontHandle);
    }
    if (m_pdf) {
        PDF_delete(m_pdf); // an unfinished document leaves no file
        m_pdf = nullptr;
    }
    m_documentBegun = false;
    PageOpen = 0;
    CellIndex = 0;
    PageCounter = 0;
    SourceFailed = false;
}
