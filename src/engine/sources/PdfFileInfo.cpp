/*
 * Turns the outcome of reading one PDF into a full set of values and copies its texts to a file
 * record. Each outcome goes through setAll, which overwrites every field, so a reused object keeps
 * nothing of an earlier file. The "*" and "-" put in the count text are what the document search
 * tests to pass over such a file.
 */
#include "engine/sources/PdfFileInfo.h"

#include "engine/sources/DragDropFileItem.h"

namespace {

void setAll(PdfFileInfo& info, int pageCount, int isProtected, const QString& countText, const QString& security,
            const QString& infoText)
{
    info.PageCount = pageCount;
    info.IsProtected = isProtected;
    info.PageCountText = countText;
    info.SecurityText = security;
    info.InfoTitle = info.InfoAuthor = info.InfoSubject = info.InfoKeywords = infoText;
}

} // namespace

QString PdfFileInfo::Cut(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    // The unit at `cut` is the first one dropped. If it is a low surrogate, its high half would be
    // left alone at the end: with a pair at units 254 and 255 and a length of 255, 254 units are
    // kept.
    if (cut > 0 && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

void PdfFileInfo::SetInfoEmpty()
{
    setAll(*this, -1, 0, QString(), QString(), QString());
}

void PdfFileInfo::SetInfoPasswordProtected()
{
    setAll(*this, -2, 1, QStringLiteral("*"), QStringLiteral("Password protected"), QStringLiteral("*"));
}

void PdfFileInfo::SetInfoCannotAccess()
{
    setAll(*this, -1, 0, QStringLiteral("-"), QStringLiteral("Can't Access PDF"), QStringLiteral("-"));
}

void PdfFileInfo::SetInfoRead(int pageCount, const QString& title, const QString& author, const QString& subject,
                              const QString& keywords)
{
    setAll(*this, pageCount, 0, Cut(QString::number(pageCount), kPageCountTextLength), QStringLiteral("Unprotected"),
           QString());
    InfoTitle = Cut(title, kInfoTextLength);
    InfoAuthor = Cut(author, kInfoTextLength);
    InfoSubject = Cut(subject, kInfoTextLength);
    InfoKeywords = Cut(keywords, kKeywordsLength);
}

void PdfFileInfo::CopyTo(DragDropFileItem& item) const
{
    // The numeric PageCount and IsProtected stay behind; the record tells the outcomes apart by
    // these texts.
    item.PageCountText = PageCountText;
    item.SecurityText = SecurityText;
    item.Title = InfoTitle;
    item.Author = InfoAuthor;
    item.Subject = InfoSubject;
    item.Keywords = InfoKeywords;
}
