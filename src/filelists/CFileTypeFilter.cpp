#include "CFileTypeFilter.h"

#include "ShellNamespace.h"

const std::array<QString, CFileTypeFilter::kTypeCount>& CFileTypeFilter::Groups()
{
    static const std::array<QString, kTypeCount> groups{QStringLiteral(".jpg .jpeg "), QStringLiteral(".jp2 .jpf "),
                                                        QStringLiteral(".tif .tiff "), QStringLiteral(".bmp "),
                                                        QStringLiteral(".png "),       QStringLiteral(".gif "),
                                                        QStringLiteral(".pdf ")};
    return groups;
}

QString CFileTypeFilter::AllTypes()
{
    QString all;
    for (const QString& group : Groups())
        all += group;
    return all;
}

QString CFileTypeFilter::MakeExtensionKey(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return QLatin1Char('.') + fileName.mid(dot + 1) + QLatin1Char(' ');
}

bool CFileTypeFilter::KeyInGroup(const QString& key, const QString& group)
{
    return !key.isEmpty() && group.contains(key, Qt::CaseInsensitive);
}

bool CFileTypeFilter::IsPdfName(const QString& fileName)
{
    return KeyInGroup(MakeExtensionKey(fileName), Groups()[PDF]);
}

void CFileTypeFilter::SetPdfOnly(bool pdfOnly)
{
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
    QString extensions;
    for (int type = 0; type < kTypeCount; ++type) {
        if (m_types[type])
            extensions += Groups()[type];
    }
    return extensions;
}
