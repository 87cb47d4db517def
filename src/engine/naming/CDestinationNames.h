#pragma once

#include <QString>

struct DragDropFileItem;
struct PDFSettingsSnapshot;
struct ToolJobOptions;

// The full paths of every kind of destination document. Folders get a
// trailing "/" where one is missing; names end in ".pdf".
class CDestinationNames
{
public:
    // The folder comes from the settings' pair of the active file list.
    // A build source's destination ("One to One", build mode 0), or the one
    // destination of an "All to One" build (mode 1). `shellInvoked`: the job
    // came from the desktop's file manager, so a build without a set folder
    // writes beside its sources rather than into the list's folder.
    static QString MakeDestinationName(const PDFSettingsSnapshot& settings, const DragDropFileItem& item,
                                       const QString& currentFolder, bool shellInvoked, int buildMode);
    // One TIFF page's own destination: as above with the TIFF mode for the
    // build mode, and "_" + number before ".pdf".
    static QString MakeTiffPageDestinationName(const PDFSettingsSnapshot& settings, const DragDropFileItem& item,
                                               const QString& currentFolder, bool shellInvoked, int tiffMode,
                                               int number);

    static QString MakeMergeDestinationName(const ToolJobOptions& options);
    static QString GetSplitDestinationPath(const ToolJobOptions& options);
    // Part k (from 1) of a split source.
    static QString MakeSplitDestinationName(const ToolJobOptions& options, const DragDropFileItem& item, int partIndex);
    static QString MakeExtractDestinationName(const ToolJobOptions& options, const DragDropFileItem& item);
    // File k (from 1) when every extracted page gets a file of its own.
    static QString MakeExtractPartDestinationName(const ToolJobOptions& options, const DragDropFileItem& item,
                                                  int fileIndex);
    static QString MakeRemoveDestinationName(const ToolJobOptions& options, const DragDropFileItem& item);

    // "Report.pdf", n = 2 -> "Report (2).pdf". n numbers the first name of a
    // destination, not the previous try.
    static QString MakeNumberedFileName(const QString& path, int n);

    // The name (or "One to One" prefix) a build takes from the settings,
    // whether typed, from the profile, a project file or a list file: it
    // must name a file in the destination folder, so it may not be empty,
    // "." or "..", nor hold "/" or a zero byte. Returns the refusal text,
    // empty when the name is fine or not used.
    static QString CheckBuildName(const PDFSettingsSnapshot& settings);

    // The build's destination folder: the set path, else (not set, or set
    // but left empty) the folder the list shows. Empty when neither names
    // one: no build may then write.
    static QString GetDestinationFolder(const PDFSettingsSnapshot& settings, const QString& currentFolder);

    static QString GetFileNamePart(const QString& path);
    static QString GetPathWithoutExtension(const QString& path);
    // The folder of a path, with a trailing "/".
    static QString GetSourceFolder(const QString& path);
    static QString AddTrailingSeparator(const QString& folder);
    static bool FileExists(const QString& path);
};
