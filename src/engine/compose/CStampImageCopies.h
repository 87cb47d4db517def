#pragma once

#include "engine/compose/CJobFileCopies.h"
#include "engine/settings/PDFBuildSettings.h"

#include <QString>

#include <functional>

// The images a build stamps (page header, page footer, watermark), copied
// into the job's temporary folder before the first source, each within the
// job's Cancel and its disk's answer (CJobFileCopies), so that the PDF
// layer later reads only the copies: an image on a disk that does not
// answer refuses the build with that disk's message instead of holding it
// for good. The copies are the job's (`copies`), which removes them.
class CStampImageCopies
{
public:
    enum class Outcome {
        Taken, // every image in use is a copy, or left as the user named it when it cannot be read at all
        Cancelled,
        Refused // an image's disk does not answer: RefusalText() says which
    };

    // Points each image stamp of `s` that shows an image at its copy.
    Outcome Take(PDFBuildSettings& s, CJobFileCopies& copies, const std::function<bool()>& cancelled);
    QString RefusalText() const { return m_refusal; }

private:
    QString m_refusal;
};
