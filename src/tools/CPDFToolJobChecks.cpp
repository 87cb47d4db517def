#include "tools/CPDFToolJobChecks.h"

#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/sources/CJobSources.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

bool CPDFToolJobChecks::IsValidFileName(const QString& name)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (c.isNull() || refused.contains(c))
            return false;
    }
    return true;
}

QString CPDFToolJobChecks::CheckDestination(Destination& destination, bool nameRequired)
{
    destination.Name = destination.Name.trimmed();
    destination.Location = destination.Location.trimmed();
    if (nameRequired && destination.Name.isEmpty())
        return QStringLiteral("Please enter destination PDF file name.");
    if (destination.Location.isEmpty())
        return QStringLiteral("Please set location of destination PDF file.");
    if (nameRequired && !IsValidFileName(destination.Name))
        return QStringLiteral("Current destination PDF file name is invalid,\n"
                              "please enter destination PDF file name again.");
    if (destination.Location.contains(QChar(0)) || !LocalFileName::IsFolder(destination.Location))
        return QStringLiteral("Current destination PDF file location is invalid,\n"
                              "please set location of destination PDF file again.");
    const QString separator = destination.Location.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    destination.FullPath = destination.Location + separator + destination.Name + QStringLiteral(".pdf");
    return QString();
}

QString CPDFToolJobChecks::CheckDestinationIsNoSource(const QString& fullPath,
                                                      const std::vector<DragDropFileItem>& sources)
{
    for (const DragDropFileItem& item : sources) {
        if (!item.FullPath.isEmpty() && CDestinationExistsPolicy::IsSameFile(item.FullPath, fullPath))
            return QStringLiteral("Current destination PDF file name is same with one of source PDF files.\n"
                                  "For the sake of source PDF file security, please enter a different \n"
                                  "destination PDF file name again.");
    }
    return QString();
}

QString CPDFToolJobChecks::CheckSourcesExist(const std::vector<DragDropFileItem>& sources)
{
    for (const DragDropFileItem& item : sources) {
        if (item.FullPath.isEmpty() || !LocalFileName::Exists(item.FullPath))
            return QStringLiteral("Can't access source PDF file \n\"%1\",\nplease remove it from source file list.")
                .arg(LocalFileName::Display(item.FullPath));
    }
    return QString();
}

QString CPDFToolJobChecks::CheckFreeSpace(const QString& location, const std::vector<DragDropFileItem>& sources)
{
    return CJobSources::CheckFreeSpace(CJobSources::GetTotalSourceSize(sources), location);
}

QString CPDFToolJobChecks::InvalidPageListText(bool removing)
{
    return QStringLiteral("PDF page numbers you want to %1 is invalid, please enter again.")
        .arg(removing ? QStringLiteral("remove") : QStringLiteral("extract"));
}
