/*
 * Fetches files for a job by way of copies in a temporary folder and reports how each attempt
 * ended. Take first looks in m_copyOf, then falls back to CopyInto, which picks a path, registers
 * it with the holder and copies. FontFileSource wraps Take in a callback that turns an Outcome
 * into the PDF layer's answer. CopyInto is static and bypasses the map, so its caller's holder
 * owns the result.
 */
#include "engine/compose/CJobFileCopies.h"

#include "engine/compose/CTiffConverter.h"
#include "engine/sources/CJobFileCopy.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

CJobFileCopies::Copy CJobFileCopies::Take(const QString& file, const std::function<bool()>& cancelled)
{
    // The key is the exact string, so two spellings of one path get two copies.
    if (const auto known = m_copyOf.constFind(file); known != m_copyOf.constEnd())
        return {Outcome::Copied, *known};
    const Copy copy = CopyInto(m_copies, file, cancelled);
    // Other outcomes are not remembered, so a later request for that file tries again.
    if (copy.Result == Outcome::Copied)
        m_copyOf.insert(file, copy.Path);
    return copy;
}

void CJobFileCopies::RemoveAll()
{
    m_copies.RemoveAll();
    // Without this, Take would hand out paths whose copies have been removed.
    m_copyOf.clear();
}

CJobFileCopies::Copy CJobFileCopies::CopyInto(CTemporaryFiles& holder, const QString& file,
                                              const std::function<bool()>& cancelled)
{
    // Without a folder for the copy the file is read where it is, as
    // before: the job's data folder is the user's own local one.
    const QString folder = CTiffConverter::GetTemporaryFolder();
    const QString copy =
        folder.isEmpty() ? QString() : CTiffConverter::MakeTemporaryTiffPath(folder, QFileInfo(file).fileName());
    if (copy.isEmpty())
        return {Outcome::Original, file};
    // Added before copying starts, so a copy cut short by Cancel is also held for removal.
    holder.Add(copy);
    switch (CJobFileCopy::Copy(file, copy, cancelled)) {
    case CJobFileCopy::Result::Copied: return {Outcome::Copied, copy};
    // Not there, not a regular file: its reader refuses it as it always did.
    case CJobFileCopy::Result::Failed: return {Outcome::Original, file};
    case CJobFileCopy::Result::Cancelled: return {Outcome::Cancelled, QString()};
    case CJobFileCopy::Result::NoAnswer: break;
    }
    return {Outcome::NoAnswer, QString()};
}

QString CJobFileCopies::RefusalText(const QString& what, const QString& file)
{
    // The three-argument arg() substitutes in one pass, so a "%3" inside a file name stays as it
    // is.
    return QStringLiteral("The %1 \"%2\" can't be read.\n%3")
        .arg(what, LocalFileName::Display(file), CBoundedPathQuery::NoAnswerText(file));
}

PdfFontFileSource CJobFileCopies::FontFileSource(std::function<bool()> cancelled)
{
    // The callback holds this object by pointer but owns its own cancelled function.
    return [this, cancelled = std::move(cancelled)](const std::string& fontFile) {
        const QString file = LocalFileName::Decode(QByteArray::fromStdString(fontFile));
        const Copy copy = Take(file, cancelled);
        PdfFontFileAnswer answer;
        switch (copy.Result) {
        case Outcome::Copied:
        case Outcome::Original: answer.file = LocalFileName::Encode(copy.Path).toStdString(); break;
        case Outcome::Cancelled: answer.kind = PdfFontFileAnswer::Kind::Cancelled; break;
        case Outcome::NoAnswer:
            answer.kind = PdfFontFileAnswer::Kind::Refused;
            answer.message = RefusalText(QStringLiteral("font file"), file).toStdString();
            break;
        }
        return answer;
    };
}
