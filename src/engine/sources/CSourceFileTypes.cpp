#include "engine/sources/CSourceFileTypes.h"

#include <QFileInfo>

QString CSourceFileTypes::MakeExtensionKey(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return name.mid(dot) + QLatin1Char(' ');
}

bool CSourceFileTypes::ListContainsKey(const QString& extensionList, const QString& key)
{
    return !key.isEmpty() && extensionList.contains(key, Qt::CaseInsensitive);
}

SourceFileType CSourceFileTypes::GetSourceFileType(const QString& extensionKey)
{
    struct Entry {
        const char* list;
        SourceFileType type;
    };
    static constexpr Entry order[] = {
        {ExtensionLists::kJpeg, SourceTypeJpeg}, {ExtensionLists::kJpeg2000, SourceTypeJpeg2000},
        {ExtensionLists::kTiff, SourceTypeTiff}, {ExtensionLists::kBmp, SourceTypeBmp},
        {ExtensionLists::kPng, SourceTypePng},   {ExtensionLists::kGif, SourceTypeGif},
        {ExtensionLists::kPdf, SourceTypePdf},
    };
    for (const Entry& entry : order) {
        if (ListContainsKey(QLatin1String(entry.list), extensionKey))
            return entry.type;
    }
    return SourceTypeOther;
}

const char* CSourceFileTypes::GetImageTypeName(SourceFileType type)
{
    switch (type) {
    case SourceTypeJpeg: return "jpeg";
    case SourceTypeJpeg2000: return "jpeg2000";
    case SourceTypeBmp: return "bmp";
    case SourceTypeGif: return "gif";
    case SourceTypePng: return "png";
    case SourceTypeTiff: return "tiff";
    default: return "auto";
    }
}

bool CSourceFileTypes::FilterHasPdfSources(const QString& typeFilter)
{
    return ListContainsKey(typeFilter, QLatin1String(ExtensionLists::kPdf));
}
