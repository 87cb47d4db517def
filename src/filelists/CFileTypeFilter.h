#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QString>

#include <array>

// The file-type filter of a file list: all files, or the files of the
// ticked types. A type is a group of extensions written ".jpg .jpeg ": each
// a dot, the extension and one space, so that only whole extensions match.
class CFileTypeFilter
{
public:
    enum Type { JPG, JP2, TIF, BMP, PNG, GIF, PDF, kTypeCount };

    static const std::array<QString, kTypeCount>& Groups();
    // Every group joined: the types a build accepts.
    static QString AllTypes();

    // ".ext " from the text after the last dot; empty for a name without a
    // dot, ". " for a name ending in one.
    static QString MakeExtensionKey(const QString& fileName);
    // Whether the key occurs in the group text, case ignored.
    static bool KeyInGroup(const QString& key, const QString& group);
    static bool IsPdfName(const QString& fileName);

    bool ShowAll() const { return m_showAll; }
    bool ShowsType(Type type) const { return m_types[type]; }
    void SetShowAll(bool showAll) { m_showAll = showAll; }
    void SetShowsType(Type type, bool shown) { m_types[type] = shown; }
    // PDF files only, or every file again.
    void SetPdfOnly(bool pdfOnly);

    // Whether the list shows the record: folders always; files when all
    // are shown, when no type is ticked, or when their extension is in a
    // ticked group.
    bool Passes(const DragDropFileItem& item) const;
    // The extensions of the ticked groups; all types when none is ticked
    // or all files are shown.
    QString Extensions() const;

private:
    bool anyType() const;

    bool m_showAll = true;
    std::array<bool, kTypeCount> m_types{};
};
