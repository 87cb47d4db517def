#pragma once

#include "engine/sources/SourceFileType.h"

#include <QString>

class CSourceFileTypes
{
public:
    // ".ext " from the text after the last dot of the file name (folders
    // ignored); "" when the name holds no dot.
    static QString MakeExtensionKey(const QString& fileName);

    // True when `key` occurs in `extensionList`, case ignored; the empty
    // key belongs to no list.
    static bool ListContainsKey(const QString& extensionList, const QString& key);

    // The first list holding the key, tested JPEG, JPEG 2000, TIFF, BMP,
    // PNG, GIF, PDF; SourceTypeOther when none does.
    static SourceFileType GetSourceFileType(const QString& extensionKey);

    // The PDF layer's image type for a source type ("jpeg", "jpeg2000",
    // "bmp", "gif", "png", "tiff"; "auto" for PDF and every other type).
    static const char* GetImageTypeName(SourceFileType type);

    // The job takes PDF sources: its type filter holds ".pdf ".
    static bool FilterHasPdfSources(const QString& typeFilter);
};
