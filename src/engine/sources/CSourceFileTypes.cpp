/*
 * Sorts files by extension, using text lists in which each extension is written as a dot, its
 * letters and a blank. MakeExtensionKey builds a key of that form, and the other lookups search
 * for it as plain text.
 */
#include "engine/sources/CSourceFileTypes.h"

#include <QFileInfo>

QString CSourceFileTypes::MakeExtensionKey(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // The blank marks the end of the extension, so ".tif " is not found inside ".tiff ".
    // "scan.old.TIF" gives ".TIF ", which matches because case is ignored.
    return name.mid(dot) + QLatin1Char(' ');
}

bool CSourceFileTypes::ListContainsKey(const QString& extensionList, const QString& key)
{
    return !key.isEmpty() && extensionList.contains(key, Qt::CaseInsensitive);
}

SourceFileType CSourceFileTypes::GetSourceFileType(const QString& extensionKey)
{
    for (const SourceTypeEntry& entry : kSourceTypes) {
        if (ListContainsKey(QLatin1String(entry.Extensions), extensionKey))
            return entry.Type;
    }
    return SourceTypeOther;
}

const char* CSourceFileTypes::GetImageTypeName(SourceFileType type)
{
    for (const SourceTypeEntry& entry : kSourceTypes) {
        if (entry.Type == type)
            return entry.ImageTypeName;
    }
    return "auto";
}

bool CSourceFileTypes::FilterHasPdfSources(const QString& typeFilter)
{
    return ListContainsKey(typeFilter, QLatin1String(ExtensionLists::kPdf));
}
