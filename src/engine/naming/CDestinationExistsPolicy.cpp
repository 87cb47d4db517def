/*
 * Decides where a job writes a document when the name it wants is taken. ResolveDestination and
 * ResolveTakenName feed one loop, Resolve, which looks a name up through m_exists, takes a policy
 * from GetExistsPolicy, and then stops, numbers the first name or asks the user. The remembered
 * answer, the open folders and the map of first names are shared by the job's destinations.
 * PlacementFor reads that map, so a path has to be resolved before its placement is made.
 */
#include "engine/naming/CDestinationExistsPolicy.h"

#include "engine/naming/CDestinationNames.h"
#include "platform/CTargetFolder.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

CDestinationExistsPolicy::CDestinationExistsPolicy(JobKind kind, int configuredOption, const QStringList& sourcePaths,
                                                   bool hasPdfSources, IDestinationExistsPrompt* prompt)
    : m_kind(kind)
    , m_configuredOption(configuredOption)
    , m_hasPdfSources(hasPdfSources)
    , m_prompt(prompt)
    , m_exists([this](const QString& path) { return ExistsInItsFolder(path); })
{
    // Sources are put in their compared form once, here; IsDestinationASource then has a single
    // path to convert per call.
    for (const QString& path : sourcePaths)
        m_canonicalSources.append(CanonicalPath(path));
}

QString CDestinationExistsPolicy::CanonicalPath(const QString& path)
{
    // An empty result means the path could not be resolved; it is then cleaned as text, so
    // "/out/a/../b.pdf" becomes "/out/b.pdf".
    const QString resolved = LocalFileName::CanonicalPath(path);
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

bool CDestinationExistsPolicy::IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (CanonicalPath(a) == CanonicalPath(b))
        return true;
    struct stat first {
    };
    struct stat second {
    };
    // Both calls must succeed before the numbers count: two missing files would otherwise match
    // with zeros. The device is compared too because an inode number is unique only within its
    // file system.
    return ::stat(LocalFileName::Encode(a).constData(), &first) == 0
           && ::stat(LocalFileName::Encode(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

bool CDestinationExistsPolicy::IsDestinationASource(const QString& path) const
{
    return !path.isEmpty() && m_canonicalSources.contains(CanonicalPath(path));
}

int CDestinationExistsPolicy::GetExistsPolicy(const QString& path) const
{
    // A remembered answer outranks the configured option, for builds as well as tools; a value
    // outside 0 to 3 ends as the question.
    int policy = m_remembered >= 0 ? m_remembered : (m_kind == BuildJob ? m_configuredOption : ExistsAskNewName);
    if (policy < ExistsAutoRename || policy > ExistsSkip)
        return ExistsAskNewName;
    // Writing over a source the job may not have read yet would lose it.
    const bool sourcesCanClash = m_kind == ToolJob || m_hasPdfSources;
    if (policy == ExistsOverwrite && sourcesCanClash && IsDestinationASource(path))
        return ExistsAskNewName;
    return policy;
}

QString CDestinationExistsPolicy::AskDestinationExists(const QString& path)
{
    if (!m_prompt)
        return QString();
    // A link is not what would be replaced: the file it leads to is.
    const QFileInfo info(path);
    m_question.ExistingFileName =
        LocalFileName::Display(LocalFileName::Stat(path).isLink ? LocalFileName::CanonicalPath(path)
                                                                : CDestinationNames::GetFileNamePart(path));
    m_question.DisableOverwrite = m_kind == BuildJob ? m_hasPdfSources : IsDestinationASource(path);
    // The prompt edits a copy, so a cancel or a refused choice leaves the last accepted choice and
    // name in m_question.
    DestinationExistsQuestion answer = m_question;
    if (!m_prompt->AskDestinationExists(answer))
        return QString();
    if (answer.Choice == ExistsOverwrite && answer.DisableOverwrite)
        return QString(); // a disabled choice cannot be an answer
    m_question = answer;
    // From here GetExistsPolicy starts from this choice. For rename, overwrite or skip the path
    // goes back unchanged, and the loop in Resolve acts on the choice in its next round.
    m_remembered = answer.Choice;
    if (answer.Choice == ExistsAskNewName)
        return CDestinationNames::GetSourceFolder(path) + answer.NewFileName + QStringLiteral(".pdf");
    return path;
}

std::shared_ptr<const CTargetFolder> CDestinationExistsPolicy::FolderOf(const QString& path)
{
    const QString folder = CDestinationNames::GetSourceFolder(path);
    const auto found = std::find_if(m_folders.begin(), m_folders.end(),
                                    [&folder](const auto& entry) { return entry.first == folder; });
    if (found != m_folders.end()) {
        // Moves the hit to the front and keeps the others in order: A, B, C with C found becomes
        // C, A, B.
        std::rotate(m_folders.begin(), found, found + 1);
        return m_folders.front().second;
    }
    auto opened = std::make_shared<CTargetFolder>();
    QByteArray bytes = LocalFileName::Encode(folder);
    // A folder that cannot be opened holds nothing the job could replace:
    // writing there says why it fails.
    if (bytes.contains('\0') || !opened->openFolder(bytes.toStdString()))
        opened.reset();
    // The folder used longest ago is closed (once no document holds it).
    if (m_folders.size() >= kOpenFolders)
        m_folders.pop_back();
    // A failed open is kept too, as null, so the folder is not tried again while its entry lasts.
    m_folders.emplace(m_folders.begin(), folder, opened);
    return opened;
}

bool CDestinationExistsPolicy::ExistsInItsFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::shared_ptr<const CTargetFolder> folder = FolderOf(path);
    return folder && folder->holds(LocalFileName::Encode(CDestinationNames::GetFileNamePart(path)).toStdString());
}

CDestinationExistsPolicy::Resolution CDestinationExistsPolicy::ResolveDestination(const QString& firstName)
{
    const bool exists = !firstName.isEmpty() && m_exists(firstName);
    return Resolve(firstName, firstName, exists);
}

CDestinationExistsPolicy::Resolution CDestinationExistsPolicy::ResolveTakenName(const QString& firstName,
                                                                                const QString& taken)
{
    return Resolve(firstName, taken, true);
}

CDestinationExistsPolicy::Resolution CDestinationExistsPolicy::Resolve(const QString& firstName, QString path,
                                                                       bool exists)
{
    Resolution result;
    int n = 0;
    int policy = -1;
    // Each name is looked up once: a split asks for thousands. A folder
    // where every name seems taken ends the search at its bound.
    for (int tries = 0; exists; ++tries) {
        // Numbers 1 to 9999 are looked up in tries 0 to 9998; if the last is taken as well, try
        // 9999 stops here. A job cancelled before that leaves by the same branch without
        // NoFreeName, so it ends as a skip.
        if (tries >= kMaxNumberedName || (m_cancelled && m_cancelled())) {
            result.NoFreeName = tries >= kMaxNumberedName;
            path.clear();
            exists = false;
            break;
        }
        policy = GetExistsPolicy(path);
        if (policy == ExistsOverwrite || policy == ExistsSkip)
            break;
        // Numbering from firstName gives "a (2).pdf" after "a (1).pdf", not "a (1) (2).pdf".
        path = policy == ExistsAutoRename ? CDestinationNames::MakeNumberedFileName(firstName, ++n)
                                          : AskDestinationExists(path);
        exists = !path.isEmpty() && m_exists(path);
    }
    result.Skip = !result.NoFreeName && (path.isEmpty() || (exists && policy == ExistsSkip));
    result.Path = result.Skip ? QString() : path;
    result.Overwrite = !result.Skip && exists;
    if (!result.Path.isEmpty())
        m_firstNames.insert(result.Path, firstName);
    return result;
}

DestinationPlacement CDestinationExistsPolicy::PlacementFor(const QString& path)
{
    DestinationPlacement placement;
    placement.Folder = FolderOf(path);
    placement.Replace = GetExistsPolicy(path) == ExistsOverwrite;
    const QString firstName = m_firstNames.value(path, path);
    // The callback holds this, so the policy must outlive the placement. An empty path returned
    // means nothing is to be written.
    placement.NameTaken = [this, firstName](const QString& taken, bool& replace) {
        const Resolution again = ResolveTakenName(firstName, taken);
        replace = again.Overwrite;
        return again.Path;
    };
    return placement;
}
