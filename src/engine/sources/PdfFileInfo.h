#pragma once

#include <QString>

struct DragDropFileItem;

// What the PDF information reader gives for one file. Every text is held
// within its field: a longer value is cut on a character boundary.
struct PdfFileInfo {
    static constexpr int kPageCountTextLength = 7;
    static constexpr int kSecurityTextLength = 23;
    static constexpr int kInfoTextLength = 255; // title, author, subject
    static constexpr int kKeywordsLength = 511;

    int PageCount = -1; // -1 no count read, -2 password protected
    int IsProtected = 0; // 1: the file needs a password to be opened
    QString PageCountText; // the count, "*" protected, "-" not accessible
    QString SecurityText; // "Password protected", "Unprotected", "Can't Access PDF" or empty
    QString InfoTitle;
    QString InfoAuthor;
    QString InfoSubject;
    QString InfoKeywords;

    void SetInfoEmpty();
    void SetInfoPasswordProtected();
    void SetInfoCannotAccess();
    // A file read: its count, "Unprotected" and its four texts, each cut to its field.
    void SetInfoRead(int pageCount, const QString& title, const QString& author, const QString& subject,
                     const QString& keywords);

    // Sets the record's page count, security text and four information texts.
    void CopyTo(DragDropFileItem& item) const;

    // `text` cut to at most `length` UTF-16 units, never inside a surrogate pair.
    static QString Cut(const QString& text, int length);
};
