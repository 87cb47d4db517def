/*
 * Composes destination paths as plain text; apart from FileExists nothing here tests whether a
 * file exists. Builds join buildFolder and buildName, while split, extract and remove start from
 * toolStem and add a suffix of their own. Merge differs: its path is taken whole from the options.
 * The helpers at the end cut paths at the last "/" and the last ".", and CDestinationExistsPolicy
 * uses them to split and number names.
 */
#include "engine/naming/CDestinationNames.h"

#include "engine/base/ToolJobOptions.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "engine/sources/DragDropFileItem.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

namespace {

const QLatin1String kPdf(".pdf");

QString baseName(const DragDropFileItem& item)
{
    return CDestinationNames::GetPathWithoutExtension(item.FileName);
}

QString buildFolder(const PDFSettingsSnapshot& settings, const DragDropFileItem& item, const QString& currentFolder,
                    bool shellInvoked)
{
    // A set folder wins even when the shell started the job; if it was left empty,
    // GetDestinationFolder gives currentFolder, not the source's folder.
    if (settings.GetDestinationPDFFilePathOptionsForActiveFileList() == 1)
        return CDestinationNames::GetDestinationFolder(settings, currentFolder);
    if (shellInvoked)
        return CDestinationNames::GetSourceFolder(item.FullPath);
    return currentFolder;
}

QString buildName(const GeneralSettingsValues& general, const DragDropFileItem& item, int buildMode)
{
    // The mode is a parameter because MakeTiffPageDestinationName passes the TIFF mode here. In
    // mode 1 the item plays no part in the name.
    if (buildMode == 1)
        return general.DestinationPDFFileNameString;
    // With "Scan" set, "page1.tif" gives "Scan_page1".
    if (general.DestinationPDFFileNameOptions == 1)
        return general.DestinationPDFFileNameString + QLatin1Char('_') + baseName(item);
    return baseName(item);
}

// folder + lead + base of a tool destination.
QString toolStem(const ToolJobOptions& options, const DragDropFileItem& item)
{
    const QString lead =
        options.DestinationNamingMode == 1 ? options.DestinationNamePrefix + QLatin1Char('_') : QString();
    return CDestinationNames::AddTrailingSeparator(options.DestinationLocation) + lead + baseName(item);
}

} // namespace

QString CDestinationNames::MakeDestinationName(const PDFSettingsSnapshot& settings, const DragDropFileItem& item,
                                               const QString& currentFolder, bool shellInvoked, int buildMode)
{
    return AddTrailingSeparator(buildFolder(settings, item, currentFolder, shellInvoked))
           + buildName(settings.General, item, buildMode) + kPdf;
}

QString CDestinationNames::CheckBuildName(const PDFSettingsSnapshot& settings)
{
    const GeneralSettingsValues& general = settings.General;
    if (general.BuildMode != 1 && general.DestinationPDFFileNameOptions != 1)
        return {};
    const QString& name = general.DestinationPDFFileNameString;
    if (name.isEmpty())
        return QStringLiteral("Please enter destination PDF file name.");
    // "." and ".." are refused as whole names, so "..a" passes. A "/" is refused anywhere, as it
    // would lead to another folder, and so is a zero byte, which would end the path early in
    // system calls.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') || name.contains(QChar(0)))
        return QStringLiteral("The destination PDF file name \"%1\" is not valid:\n"
                              "a file name can't be \".\" or \"..\" or include \"/\".\n"
                              "Please enter destination PDF file name again.")
            .arg(LocalFileName::Display(name));
    return {};
}

QString CDestinationNames::MakeTiffPageDestinationName(const PDFSettingsSnapshot& settings,
                                                       const DragDropFileItem& item, const QString& currentFolder,
                                                       bool shellInvoked, int tiffMode, int number)
{
    // The number keeps the pages of one source apart: number 3 of "fax.tif" ends in "fax_3.pdf"
    // when no name is set.
    return AddTrailingSeparator(buildFolder(settings, item, currentFolder, shellInvoked))
           + buildName(settings.General, item, tiffMode) + QLatin1Char('_') + QString::number(number) + kPdf;
}

QString CDestinationNames::MakeMergeDestinationName(const ToolJobOptions& options)
{
    return options.DestinationPDFFilePath;
}

QString CDestinationNames::GetSplitDestinationPath(const ToolJobOptions& options)
{
    return options.DestinationPDFFilePath;
}

QString CDestinationNames::MakeSplitDestinationName(const ToolJobOptions& options, const DragDropFileItem& item,
                                                    int partIndex)
{
    // With prefix "New" and location "/out", part 2 of "a.pdf" is "/out/New_a_2.pdf";
    // MakeExtractPartDestinationName gives the same name for file 2.
    return toolStem(options, item) + QLatin1Char('_') + QString::number(partIndex) + kPdf;
}

QString CDestinationNames::MakeExtractDestinationName(const ToolJobOptions& options, const DragDropFileItem& item)
{
    return toolStem(options, item) + QLatin1String("_ExtractedOk") + kPdf;
}

QString CDestinationNames::MakeExtractPartDestinationName(const ToolJobOptions& options, const DragDropFileItem& item,
                                                          int fileIndex)
{
    return toolStem(options, item) + QLatin1Char('_') + QString::number(fileIndex) + kPdf;
}

QString CDestinationNames::MakeRemoveDestinationName(const ToolJobOptions& options, const DragDropFileItem& item)
{
    return toolStem(options, item) + QLatin1String("_RemovedOk") + kPdf;
}

QString CDestinationNames::MakeNumberedFileName(const QString& path, int n)
{
    return GetPathWithoutExtension(path) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + kPdf;
}

// A stored folder counts only while the option is 1; otherwise the result is currentFolder, which
// may itself be empty.
QString CDestinationNames::GetDestinationFolder(const PDFSettingsSnapshot& settings, const QString& currentFolder)
{
    // A set folder left empty is the one the list shows, as the settings
    // page fills it in when it opens.
    const QString set = settings.GetDestinationPDFFilePathOptionsForActiveFileList() == 1
                            ? settings.GetDestinationPDFFilePathStringForActiveFileList()
                            : QString();
    return set.isEmpty() ? currentFolder : set;
}

QString CDestinationNames::GetFileNamePart(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so mid starts at 0 and returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CDestinationNames::GetPathWithoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last "/" belongs to a folder, so "/out.d/readme" stays whole. With neither
    // character both positions are -1 and the path stays whole too.
    return dot > slash ? path.left(dot) : path;
}

QString CDestinationNames::GetSourceFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Keeping the "/" means this plus GetFileNamePart is the path again, and "/a.pdf" gives "/"
    // rather than nothing.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString CDestinationNames::AddTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty: adding "/" would turn it into the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

bool CDestinationNames::FileExists(const QString& path)
{
    return !path.isEmpty() && LocalFileName::Exists(path);
}
