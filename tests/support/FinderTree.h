#pragma once

#include "MiniPdf.h"
#include "TempDir.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A folder tree for the document-information finder: PDF files with known
// information, names it must pass over, a FIFO named like a PDF file, links
// to an ancestor and to a sibling, and a folder nobody may list.
//
//   REPORT.PDF  a.pdf  notes.txt  report.pdf.bak  .hidden.pdf  x.pdf (FIFO)
//   gone.pdf -> nowhere   .dot/inner.pdf   locked/ (mode 000) secret.pdf
//   sub/b.pdf  sub/deep/c.pdf  sub/deep/up -> ../..   twin -> sub
class FinderTree
{
public:
    FinderTree()
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        pdf("REPORT.PDF", {"Quarterly Report", "Ann", "finance", "q1"});
        pdf("a.pdf", {"alpha", "Bob", "", "x"});
        dir.writeFile("notes.txt", "alpha");
        pdf("report.pdf.bak", {"alpha", "", "", ""});
        pdf(".hidden.pdf", {"alpha", "", "", ""});
        pdf(".dot/inner.pdf", {"alpha", "", "", ""});
        pdf("locked/secret.pdf", {"alpha", "", "", ""});
        pdf("sub/b.pdf", {"beta report", "Ann", "", ""});
        pdf("sub/deep/c.pdf", {"gamma", "Carl", "", "alpha"});
        ::mkfifo(QFile::encodeName(dir.filePath("x.pdf")).constData(), 0644);
        QFile::link(QStringLiteral("nowhere"), dir.filePath("gone.pdf"));
        QFile::link(QStringLiteral("../.."), dir.filePath("sub/deep/up"));
        QFile::link(QStringLiteral("sub"), dir.filePath("twin"));
        ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0);
    }
    ~FinderTree() { ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0755); }

    QString path() const { return dir.path(); }
    QString file(const QString& relative) const { return dir.filePath(relative); }

    // What a walk finds, in found order, relative to the tree.
    static QStringList recursiveNames()
    {
        return {"REPORT.PDF", "a.pdf", "notes.txt", "report.pdf.bak", "sub/b.pdf", "sub/deep/c.pdf"};
    }
    static QStringList flatNames() { return recursiveNames().mid(0, 4); }
    QStringList recursiveFiles() const
    {
        QStringList paths;
        for (const QString& name : recursiveNames())
            paths << file(name);
        return paths;
    }

    TempDir dir;

private:
    void pdf(const QString& relative, const MiniPdf::Info& info) { dir.writeFile(relative, MiniPdf::bytes(info)); }
};
