#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

// The desktop's file types as its shared type folders (".../mime") say:
// the name patterns (globs2, else globs), aliases, subclasses, icons,
// generic icons and each type's comment in the user's language (the
// per-type XML files). Answers by a file's name alone; a file is never
// looked at. Reading stats and opens the folders, so it is done on a
// worker (CFileTypes); a table once read is only read from, and safe on
// any thread.
class CFileTypeTable
{
public:
    struct Type {
        QString name;
        QString comment; // the type's name when it has none
        QString iconName;
        QString genericIconName;
    };

    // Reads `folder` and puts it below the folders added before, which win
    // where they disagree. What cannot be read is left out. `languages` are
    // the comment languages in the order they are wanted ("de_DE", "de").
    // Once `stop` holds, what is left of the folder is left out.
    void AddFolder(const QString& folder, const QStringList& languages, const std::atomic<bool>* stop = nullptr);
    // Puts the folders of `lower` below this table's.
    void Append(const CFileTypeTable& lower);
    // Whether no folder added held a pattern.
    bool IsEmpty() const;

    // The types whose patterns fit `fileName` best, by name: a literal
    // name first, else the longest "*ending", else other patterns, the
    // heaviest weight winning. Empty when none fits.
    QStringList NamesOfFileName(const QString& fileName) const;
    // The first of those; the generic "application/octet-stream" when none.
    Type TypeOfFileName(const QString& fileName) const;
    // The type called `name` or one of its aliases.
    Type TypeNamed(const QString& name) const;
    QString ResolveAlias(const QString& name) const;
    // The types `name` is a kind of, nearest first, the generic ones last.
    QStringList Ancestors(const QString& name) const;

    // The comment languages of the user's locale, in the order they are
    // wanted. Any thread.
    static QStringList Languages();

private:
    struct Folder;
    Type typeOf(const QString& name) const; // a type's own name, not an alias
    QStringList parents(const QString& name) const;
    void addAncestors(const QString& name, QStringList& all, QStringList& visited) const;
    std::vector<std::shared_ptr<const Folder>> m_folders;
};
