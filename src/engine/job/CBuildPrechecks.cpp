#include "engine/job/CBuildPrechecks.h"

#include "engine/job/CBuildEnding.h"
#include "engine/job/IBuildFileList.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/naming/CDestinationNames.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/CJobSources.h"
#include "engine/sources/CSourceFileTypes.h"
#include "platform/BoundedNameList.h"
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

bool CBuildPrechecks::RunPrechecks()
{
    CollectSourceItems();
    return CheckSourcesSelected() && CheckBuildName() && CheckDestinationFolder() && CheckFreeDiskSpace()
           && !IsDestinationASourceForAllToOne() && CheckSourcesExist();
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
    MissingListSources missing;
    for (int position : chosen) {
        DragDropFileItem item = fileList->GetBuildItem(position);
        if (!CJobSources::IsSourceKept(item, m_scope.TypeFilter, m_scope.ListMode))
            continue;
        if (m_scope.ListMode && !missing.IsFile(item))
            continue;
        m_sources.push_back(std::move(item));
    }
    // The walked records serve this job only.
    if (recursive)
        fileList->FreeRecursiveItems();
    if (m_scope.ListMode)
        m_sourceNote = ListSourceNote(missing);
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

bool CBuildPrechecks::MissingListSources::IsFile(const DragDropFileItem& item)
{
    // A file-manager build has no list to remove a file from: a file that
    // is gone is left out and named in the closing message. Only the
    // names the message lists are kept: the list may hold millions. A
    // folder is passed over as a build passes folders over, whatever its
    // name says.
    const LocalFileName::Status status =
        item.FullPath.isEmpty() ? LocalFileName::Status() : LocalFileName::Stat(item.FullPath);
    if (status.isFolder)
        return false;
    if (status.exists)
        return true;
    if (count++ < kBoundedNamesListed)
        listed.append(u'"' + LocalFileName::Display(item.FullPath) + u'"');
    return false;
}

QString CBuildPrechecks::ListSourceNote(const MissingListSources& missing) const
{
    QStringList notes;
    const QString report = m_scope.FileList->GetListReadingReport();
    if (!report.isEmpty())
        notes.append(report);
    if (missing.count > 0)
        notes.append(QStringLiteral("Can't access these source files; they were not built:\n")
                     + BoundedNameList(missing.listed, missing.count));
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

bool CBuildPrechecks::CheckDestinationFolder()
{
    // A file-manager build without a set folder writes beside each source.
    if (m_scope.ListMode && m_settings.GetDestinationPDFFilePathOptionsForActiveFileList() != 1)
        return true;
    const QString refusal =
        DestinationFolderRefusal(CDestinationNames::GetDestinationFolder(m_settings, m_scope.ListFolder));
    if (refusal.isEmpty())
        return true;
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

bool CBuildPrechecks::CheckFreeDiskSpace()
{
    QString folder = CDestinationNames::GetDestinationFolder(m_settings, m_scope.ListFolder);
    if (folder.isEmpty())
        folder = CDestinationNames::GetSourceFolder(m_sources.front().FullPath);
    const QString shortage = CJobSources::CheckFreeSpace(CJobSources::GetTotalSourceSize(m_sources), folder);
    if (shortage.isEmpty())
        return true;
    Messages().ShowCheckMessage(shortage, MessageIcon::Warning);
    return false;
}

bool CBuildPrechecks::IsDestinationASourceForAllToOne()
{
    const GeneralSettingsValues& general = m_settings.General;
    const int option = general.WhenDestinationPDFFileExistedOptions;
    if (general.BuildMode != 1 || (option != ExistsOverwrite && option != ExistsAskNewName)
        || !CSourceFileTypes::FilterHasPdfSources(m_scope.TypeFilter))
        return false;
    const CDestinationExistsPolicy sources(CDestinationExistsPolicy::BuildJob, option,
                                           CJobSources::SourcePaths(m_sources), true, nullptr);
    if (!sources.IsDestinationASource(CDestinationNames::MakeDestinationName(m_settings, m_sources.front(),
                                                                             m_scope.ListFolder, m_scope.ListMode, 1)))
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
    for (const DragDropFileItem& item : m_sources) {
        if (!item.FullPath.isEmpty() && LocalFileName::Exists(item.FullPath))
            continue;
        const QString text =
            item.FullPath.isEmpty()
                ? QStringLiteral("Can't access source file \"%1\",\nplease remove it from source file list.")
                : QStringLiteral("Can't access source file \n\"%1\",\nplease remove it from source file list.");
        Messages().ShowCheckMessage(text.arg(LocalFileName::Display(item.FullPath)), MessageIcon::Warning);
        return false;
    }
    return true;
}
