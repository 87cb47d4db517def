#pragma once

#include "browser/CPasteJob.h"
#include "EventWait.h"
#include "platform/MessageRequest.h"
#include "TempDir.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// A folder holding every kind of entry the browser meets: each image type,
// a 3-page PDF with a non-Latin title, a PDF that needs a password, a
// garbage ".pdf", dot files and folders, links to a file and a folder,
// dangling and looping links, an unreadable file and "a.JPG" beside "A.jpg".
class BrowserFixture
{
public:
    BrowserFixture();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    const TempDir& dir() const { return m_dir; }

    static const QString& Title(); // the 3-page PDF's title

private:
    TempDir m_dir;
};

// For its lifetime: the namespace is the fixture (Home, "/" and the one
// volume), the sort directions start afresh, and message boxes are answered
// from `answers` (then OK) and their texts kept in `messages`.
class BrowserSandbox
{
public:
    explicit BrowserSandbox(const BrowserFixture& fixture)
        : BrowserSandbox(fixture.path())
    {
    }
    // The same with any folder as the namespace.
    explicit BrowserSandbox(const QString& folder);
    ~BrowserSandbox();

    QStringList messages;
    std::deque<MessageResult> answers;
};

// Checks, with qpdf and poppler, the PDF built from the fixture's photo.jpg,
// picture.png and three.pdf in the list's name order: two image pages (the
// first a copied JPEG), then the three PDF pages.
void expectBuiltFromSelection(const QString& pdf);

// Runs the event loop until `done` holds, or timeoutMs pass (a hang).
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kEventWaitMs);

// Runs a paste of `sources` into `folder` to its end.
CPasteJob::Result paste(const QStringList& sources, const QString& folder, bool move);

// Every entry below `folder`, hidden ones too, relative to it and sorted.
QStringList everythingBelow(const QString& folder);
