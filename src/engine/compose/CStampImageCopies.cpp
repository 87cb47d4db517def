#include "engine/compose/CStampImageCopies.h"

#include "engine/compose/CTiffConverter.h"
#include "engine/sources/CJobFileCopy.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

CStampImageCopies::Outcome CStampImageCopies::Take(PDFBuildSettings& s, const std::function<bool()>& cancelled)
{
    struct Use {
        PDFBuildSettings::PageStampRecord& stamp;
        bool showsImage;
        const QString& image;
        const char* what;
    };
    const Use uses[] = {
        {s.HeaderStamp, s.HeaderFooter.Header.Type == 1, s.HeaderFooter.Header.ImageContent, "page header"},
        {s.FooterStamp, s.HeaderFooter.Footer.Type == 1, s.HeaderFooter.Footer.ImageContent, "page footer"},
        {s.WatermarkStamp, s.Watermarks.WatermarkType == 1, s.Watermarks.ImageWatermarkContent, "watermark"},
    };
    for (const Use& use : uses) {
        if (!use.showsImage || use.image.isEmpty())
            continue;
        const Outcome outcome = TakeOne(use.stamp, use.image, QLatin1String(use.what), cancelled);
        if (outcome != Outcome::Taken)
            return outcome;
    }
    return Outcome::Taken;
}

CStampImageCopies::Outcome CStampImageCopies::TakeOne(PDFBuildSettings::PageStampRecord& stamp, const QString& image,
                                                      const QString& what, const std::function<bool()>& cancelled)
{
    if (const auto known = m_copyOf.constFind(image); known != m_copyOf.constEnd()) {
        stamp.ImageFile = *known;
        return Outcome::Taken;
    }
    // Without a folder for the copy the image is read where it is, as
    // before: the job's data folder is the user's own local one.
    const QString folder = CTiffConverter::GetTemporaryFolder();
    const QString copy =
        folder.isEmpty() ? QString() : CTiffConverter::MakeTemporaryTiffPath(folder, QFileInfo(image).fileName());
    if (copy.isEmpty())
        return Outcome::Taken;
    m_copies.Add(copy);
    switch (CJobFileCopy::Copy(image, copy, cancelled)) {
    case CJobFileCopy::Result::Copied:
        m_copyOf.insert(image, copy);
        stamp.ImageFile = copy;
        return Outcome::Taken;
    case CJobFileCopy::Result::Failed:
        // Not there or not an image file: the PDF layer refuses it as it
        // always did, and the stamp stays out.
        return Outcome::Taken;
    case CJobFileCopy::Result::Cancelled: return Outcome::Cancelled;
    case CJobFileCopy::Result::NoAnswer: break;
    }
    m_refusal = QStringLiteral("The %1's image \"%2\" can't be read.\n%3")
                    .arg(what, LocalFileName::Display(image), CBoundedPathQuery::NoAnswerText(image));
    return Outcome::Refused;
}
