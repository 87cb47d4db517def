#pragma once

#include "engine/base/CTemporaryFiles.h"
#include "pdflib/PdfLib.h"

#include <QHash>
#include <QString>

#include <functional>

// Copies of the files a job reads besides what it builds from (the stamps'
// images, the fonts, a TIFF source before its pages are read), made in the
// job's temporary folder within the job's Cancel and the disk's answer
// (CJobFileCopy), so that what reads them later (the PDF layer, libtiff)
// meets only the copy: a disk that does not answer refuses the file with
// that disk's message instead of holding the job for good, a slow one is
// waited for. Used on the job's worker thread; the copies go in every
// ending (CTemporaryFiles).
class CJobFileCopies
{
public:
    enum class Outcome {
        Copied, // Path is the copy
        // Path is the file itself, to be read where it is: it cannot be read
        // at all (its reader says why), or the job has no folder for copies.
        Original,
        NoAnswer, // its disk does not answer: RefusalText() says so
        Cancelled
    };
    struct Copy {
        Outcome Result = Outcome::Original;
        QString Path;
    };

    // The copy of `file`, made on the first request; a later request for
    // the same file gets the same copy. `cancelled` is asked every 100 ms.
    Copy Take(const QString& file, const std::function<bool()>& cancelled);
    // Removes every copy Take made.
    void RemoveAll();

    // A copy of `file` of its own, held by `holder` from before it is made.
    static Copy CopyInto(CTemporaryFiles& holder, const QString& file, const std::function<bool()>& cancelled);
    // What the user is told of `file` (named as `what`: "font file") on a
    // disk that does not answer.
    static QString RefusalText(const QString& what, const QString& file);

    // Answers the PDF layer's requests for font files (PDF_set_font_file_source)
    // with copies taken here; a font on a disk that does not answer is
    // refused with that disk's message. The copies must outlive the object
    // it is given to.
    PdfFontFileSource FontFileSource(std::function<bool()> cancelled);

private:
    CTemporaryFiles m_copies;
    QHash<QString, QString> m_copyOf; // a file -> its copy
};
