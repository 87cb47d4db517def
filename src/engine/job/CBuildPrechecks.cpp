#include "engine/job/CBuildPrechecks.h"

#include "engine/job/CBuildEnding.h"
#include "engine/job/CSourceLooks.h"
#include "engine/job/IBuildFileList.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/CSourceFileTypes.h"
#include "platform/BoundedNameList.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QDir>
#include <QStringList>

#include <utility>

CBuildPrechecks::CBuildPrechecks(const PDFSettingsSnapshot& settings, Scope scope, IJobPrompts* prompts)
    : m_settings(settings)
    , m_scope(std::move(scope))
    , m_prompts(prompts)
{
}

void CBuildPrechecks::CollectSources()
{
    CollectSourceItems();
    m_listReport = m_scope.ListMode && m_scope.FileList ? m_scope.FileList->GetListReadingReport() : QString();
}

bool CBuildPrechecks::RunChecks()
{
    return CheckSourcesSelected() && CheckBuildName() && CheckDestinationFolder() && CheckFreeDiskSpace()
           && !IsDestinationASourceForAllToOne() && CheckSourcesExist();
}

void CBuildPrechecks::LookAtDisks()
{
    LookAtSources();
    if (m_sources.empty() || !DestinationFolderPasses())
        return;
    m_spaceShortage = CJobSources::CheckFreeSpace(CJobSources::GetTotalSourceSize(m_sources), SpaceFolder());
    if (!ChecksDestinationAgainstSources())
        return;
    const QString destination =
        CDestinationNames::MakeDestinationName(m_settings, m_sources.front(), m_scope.ListFolder, m_scope.ListMode, 1);
    if (destination.isEmpty())
        return;
    // A destination whose disk does not answer is compared by its name:
    // the build's own check of the folder then meets the disk again.
    m_canonicalDestination = CBoundedPathQuery::Ask<QString>(destination, [destination] {
                                 return CDestinationExistsPolicy::CanonicalPath(destination);
                             }).value_or(QDir::cleanPath(destination));
}

CBuildEnding CBuildPrechecks::Messages() const
{
    CBuildEnding::Scope scope;
    scope.SourceNote = m_sourceNote;
    scope.Prompts = m_prompts;
    return CBuildEnding(std::move(scope));
}

// ---------------------------------------------------------------------------
// Sources

void CBuildPrechecks::CollectSourceItems()
{
    m_sources.clear();
    m_chosenCount = 0;
    m_sourceNote.clear();
    IBuildFileList* fileList = m_scope.FileList;
    if (!fileList)
        return;
    const bool recursive = !m_scope.ListMode && fileList->IsRecursiveBuildingOn();
    const std::vector<int> chosen = ChosenPositions(recursive);
    m_chosenCount = static_cast<int>(chosen.size());
    // One record at a time: a list file may name millions of files, most
    // of them perhaps left out. The room reserved is taken from memory only
    // as records fill it.
    m_sources.reserve(chosen.size());
    for (int position : chosen) {
        DragDropFileItem item = fileList->GetBuildItem(position);
        if (CJobSources::IsSourceKept(item, m_scope.TypeFilter, m_scope.ListMode))
            m_sources.push_back(std::move(item));
    }
    // The walked records serve this job only.
    if (recursive)
        fileList->FreeRecursiveItems();
}

void CBuildPrechecks::LookAtSources()
{
    const std::vector<CSourceLooks::Look> looks =
        CSourceLooks::LookAt(CJobSources::SourcePaths(m_sources), ChecksDestinationAgainstSources());
    LeftOutSources missing;
    LeftOutSources silent;
    std::vector<DragDropFileItem> kept;
    kept.reserve(m_sources.size());
    m_canonicalSources.clear();
    m_firstMissing.reset();
    for (size_t i = 0; i < m_sources.size(); ++i) {
        const CSourceLooks::Look& look = looks[i];
        DragDropFileItem& item = m_sources[i];
        // A source whose disk does not answer is left out like one that
        // cannot be read: the rest is built, and the ending names it.
        if (look.Kind == CBoundedPathQuery::Kind::NoAnswer) {
            silent.Add(item.FullPath);
            continue;
        }
        if (m_scope.ListMode && !IsListSourceAFile(look.Kind, item, missing))
            continue;
        if (look.Kind == CBoundedPathQuery::Kind::Missing && !m_firstMissing)
            m_firstMissing = item.FullPath;
        m_canonicalSources.append(look.Canonical);
        kept.push_back(std::move(item));
    }
    m_sources = std::move(kept);
    m_sourceNote = SourceNoteOf(missing, silent);
}

std::vector<int> CBuildPrechecks::ChosenPositions(bool recursive) const
{
    const IBuildFileList* fileList = m_scope.FileList;
    const bool all = m_scope.AllItems;
    if (m_scope.ListMode)
        return fileList->GetShellInvokeItemIndexes();
    if (recursive)
        return all ? fileList->GetRecursiveAllIndexes() : fileList->GetRecursiveSelectedIndexes();
    return all ? fileList->GetAllItemIndexes() : fileList->GetSelectedItemIndexes();
}

void CBuildPrechecks::LeftOutSources::Add(const QString& path)
{
    // Only the names the message lists are kept: the list may hold millions.
    if (count++ < kBoundedNamesListed)
        listed.append(u'"' + LocalFileName::Display(path) + u'"');
}

bool CBuildPrechecks::IsListSourceAFile(CBoundedPathQuery::Kind kind, const DragDropFileItem& item,
                                        LeftOutSources& missing)
{
    // A file-manager build has no list to remove a file from: a file that
    // is gone is left out and named in the closing message. A folder is
    // passed over as a build passes folders over, whatever its name says.
    if (kind == CBoundedPathQuery::Kind::Folder)
        return false;
    if (kind != CBoundedPathQuery::Kind::Missing)
        return true;
    missing.Add(item.FullPath);
    return false;
}

QString CBuildPrechecks::SourceNoteOf(const LeftOutSources& missing, const LeftOutSources& silent) const
{
    QStringList notes;
    if (!m_listReport.isEmpty())
        notes.append(m_listReport);
    if (missing.count > 0)
        notes.append(QStringLiteral("Can't access these source files; they were not built:\n")
                     + BoundedNameList(missing.listed, missing.count));
    if (silent.count > 0)
        notes.append(QStringLiteral("Can't access these source files, their disk does not answer; "
                                    "they were not built:\n")
                     + BoundedNameList(silent.listed, silent.count));
    return notes.join(QStringLiteral("\n\n"));
}

// ---------------------------------------------------------------------------
// Checks

bool CBuildPrechecks::CheckSourcesSelected()
{
    if (!m_sources.empty())
        return true;
    if (m_scope.AllItems || m_chosenCount > 0)
        Messages().ShowClosingMessage(CBuildEnding::NothingConvertedText(), MessageIcon::Information);
    else
        Messages().ShowCheckMessage(SelectSourcesText(), MessageIcon::Warning);
    return false;
}

bool CBuildPrechecks::CheckBuildName()
{
    const QString refusal = CDestinationNames::CheckBuildName(m_settings);
    if (refusal.isEmpty())
        return true;
    Messages().ShowCheckMessage(refusal, MessageIcon::Warning);
    return false;
}

bool CBuildPrechecks::DestinationFolderPasses() const
{
    // A file-manager build without a set folder writes beside each source.
    if (m_scope.ListMode && m_settings.GetDestinationPDFFilePathOptionsForActiveFileList() != 1)
        return true;
    return DestinationFolderRefusal(CDestinationNames::GetDestinationFolder(m_settings, m_scope.ListFolder)).isEmpty();
}

bool CBuildPrechecks::CheckDestinationFolder()
{
    if (DestinationFolderPasses())
        return true;
    const QString refusal =
        DestinationFolderRefusal(CDestinationNames::GetDestinationFolder(m_settings, m_scope.ListFolder));
    Messages().ShowCheckMessage(refusal, MessageIcon::Warning);
    return false;
}

QString CBuildPrechecks::DestinationFolderRefusal(const QString& folder)
{
    // A name relative to nothing would land in the program's working folder.
    if (folder.isEmpty())
        return QStringLiteral("No destination folder is set, and the file list shows no folder to build into.\n"
                              "Please set destination PDF file path.");
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("Destination PDF file path \"%1\" is not a full path.\n"
                              "Please set destination PDF file path again.")
            .arg(LocalFileName::Display(folder));
    return {};
}

QString CBuildPrechecks::SpaceFolder() const
{
    const QString folder = CDestinationNames::GetDestinationFolder(m_settings, m_scope.ListFolder);
    return folder.isEmpty() ? CDestinationNames::GetSourceFolder(m_sources.front().FullPath) : folder;
}

bool CBuildPrechecks::CheckFreeDiskSpace()
{
    // Looked at with the sources (LookAtDisks), off this thread.
    if (m_spaceShortage.isEmpty())
        return true;
    Messages().ShowCheckMessage(m_spaceShortage, MessageIcon::Warning);
    return false;
}

bool CBuildPrechecks::ChecksDestinationAgainstSources() const
{
    const GeneralSettingsValues& general = m_settings.General;
    const int option = general.WhenDestinationPDFFileExistedOptions;
    return general.BuildMode == 1 && (option == ExistsOverwrite || option == ExistsAskNewName)
           && CSourceFileTypes::FilterHasPdfSources(m_scope.TypeFilter);
}

bool CBuildPrechecks::IsDestinationASourceForAllToOne()
{
    // Looked at with the sources (LookAtDisks), off this thread.
    if (!m_canonicalDestination || !m_canonicalSources.contains(*m_canonicalDestination))
        return false;
    Messages().ShowCheckMessage(
        QStringLiteral("Current destination PDF file name is same with one of source PDF files.\n"
                       "For the sake of source PDF file security, please enter a different \n"
                       "destination PDF file name again."),
        MessageIcon::Warning);
    return true;
}

bool CBuildPrechecks::CheckSourcesExist()
{
    // Looked at with the other sources (LookAtSources), off this thread.
    if (!m_firstMissing)
        return true;
    const QString& path = *m_firstMissing;
    const QString text =
        path.isEmpty() ? QStringLiteral("Can't access source file \"%1\",\nplease remove it from source file list.")
                       : QStringLiteral("Can't access source file \n\"%1\",\nplease remove it from source file list.");
    Messages().ShowCheckMessage(text.arg(LocalFileName::Display(path)), MessageIcon::Warning);
    return false;
}
