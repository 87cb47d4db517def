#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A file dialog's type filter ("*.pdf", "scan_??.jp*", "[ab]*.png"): a
// name matches when one pattern matches its bytes as the file system holds
// them, so a name that is not valid UTF-8 ("caf\xE9.jpg") is matched as
// well as any other. Letters match without regard to case (ASCII, as the
// program's type filters do); "?" stands for one character, "*" for any
// run of bytes, "[...]" for one byte of a set or range ("[!...]" for one
// not in it). No pattern, "*" or "*.*" matches every name.
class CFileNamePatterns
{
public:
    CFileNamePatterns() = default;
    explicit CFileNamePatterns(const QStringList& patterns);

    bool MatchesEverything() const { return m_patterns.empty(); }
    // `name` as LocalFileName carries it.
    bool Matches(const QString& name) const;
    bool MatchesBytes(const QByteArray& name) const;

    // The patterns of a filter in Qt's form, "PDF files (*.pdf *.PDF)"; a
    // text without parentheses is the patterns themselves.
    static QStringList PatternsOf(const QString& filter);

private:
    std::vector<QByteArray> m_patterns; // folded to lower case
};
