/*
 * Decides by file name which records of a list are shown. A name becomes a key such as ".jpg ",
 * which is searched for in the extension text of each ticked type; those texts are built once from
 * the source type table, with the type as index into both. Having no type ticked counts as showing
 * all, in Passes and in Extensions alike.
 */
#include "filelists/CFileTypeFilter.h"

#include "engine/sources/SourceFileType.h"
#include "platform/ShellNamespace.h"

// The filter's types are the accepted source types, in the same order.
static_assert(kSourceTypes.size() == CFileTypeFilter::kTypeCount);
// Groups() copies by index, so another order would give a type the extensions of a different one.
static_assert(kSourceTypes[CFileTypeFilter::JPG].Type == SourceTypeJpeg
              && kSourceTypes[CFileTypeFilter::JP2].Type == SourceTypeJpeg2000
              && kSourceTypes[CFileTypeFilter::TIF].Type == SourceTypeTiff
              && kSourceTypes[CFileTypeFilter::BMP].Type == SourceTypeBmp
              && kSourceTypes[CFileTypeFilter::PNG].Type == SourceTypePng
              && kSourceTypes[CFileTypeFilter::GIF].Type == SourceTypeGif
              && kSourceTypes[CFileTypeFilter::PDF].Type == SourceTypePdf);

const std::array<QString, CFileTypeFilter::kTypeCount>& CFileTypeFilter::Groups()
{
    static const std::array<QString, kTypeCount> groups = [] {
        std::array<QString, kTypeCount> texts;
        for (int type = 0; type < kTypeCount; ++type)
            texts[type] = QString::fromLatin1(kSourceTypes[type].Extensions);
        return texts;
    }();
    return groups;
}

QString CFileTypeFilter::AllTypes()
{
    return QString::fromLatin1(ExtensionLists::kAllTypes);
}

QString CFileTypeFilter::MakeExtensionKey(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // "scan.v2.JPG" gives ".JPG ". The closing space keeps "scan.jp" from matching ".jpg ", as
    // ".jp " does not occur in it.
    return QLatin1Char('.') + fileName.mid(dot + 1) + QLatin1Char(' ');
}

bool CFileTypeFilter::KeyInGroup(const QString& key, const QString& group)
{
    // The empty key is refused first because contains() is true for an empty string.
    return !key.isEmpty() && group.contains(key, Qt::CaseInsensitive);
}

bool CFileTypeFilter::IsPdfName(const QString& fileName)
{
    return KeyInGroup(MakeExtensionKey(fileName), Groups()[PDF]);
}

void CFileTypeFilter::SetPdfOnly(bool pdfOnly)
{
    // Earlier ticks are lost either way; false leaves none ticked.
    m_showAll = !pdfOnly;
    m_types.fill(false);
    m_types[PDF] = pdfOnly;
}

bool CFileTypeFilter::anyType() const
{
    for (bool shown : m_types) {
        if (shown)
            return true;
    }
    return false;
}

bool CFileTypeFilter::Passes(const DragDropFileItem& item) const
{
    if (m_showAll || (item.Attributes & ShellAttributes::kFolder) || !anyType())
        return true;
    const QString key = MakeExtensionKey(item.FileName);
    if (key.isEmpty())
        return false;
    for (int type = 0; type < kTypeCount; ++type) {
        if (m_types[type] && KeyInGroup(key, Groups()[type]))
            return true;
    }
    return false;
}

QString CFileTypeFilter::Extensions() const
{
    if (m_showAll || !anyType())
        return AllTypes();
    // No separator is needed, as each extension already ends in a space.
    QString extensions;
    for (int type = 0; type < kTypeCount; ++type) {
        if (m_types[type])
            extensions += Groups()[type];
    }
    return extensions;
}
