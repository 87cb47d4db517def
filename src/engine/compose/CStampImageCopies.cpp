/*
 * Gives the page header, page footer and watermark stamps a job-owned copy of their image, in that
 * order, stopping at the first cancel or unanswered disk. Only the stamp record's ImageFile
 * changes; the path the user entered stays in the settings, and stamps handled before a stop keep
 * their copies.
 */
#include "engine/compose/CStampImageCopies.h"

CStampImageCopies::Outcome CStampImageCopies::Take(PDFBuildSettings& s, CJobFileCopies& copies,
                                                   const std::function<bool()>& cancelled)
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
        const CJobFileCopies::Copy copy = copies.Take(use.image, cancelled);
        switch (copy.Result) {
        // Not readable at all: the PDF layer refuses it as it always did,
        // and the stamp stays out.
        case CJobFileCopies::Outcome::Original: continue;
        case CJobFileCopies::Outcome::Copied: use.stamp.ImageFile = copy.Path; continue;
        case CJobFileCopies::Outcome::Cancelled: return Outcome::Cancelled;
        // Leaves the switch, not the loop: of the four outcomes only this one reaches the refusal
        // below.
        case CJobFileCopies::Outcome::NoAnswer: break;
        }
        // Names both the stamp and the path the user entered, since up to three images can be in
        // use.
        m_refusal = CJobFileCopies::RefusalText(QLatin1String(use.what) + QStringLiteral("'s image"), use.image);
        return Outcome::Refused;
    }
    return Outcome::Taken;
}
