#pragma once

#include "platform/CBoundedPathQuery.h"
#include "platform/CPathLookReplies.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// What the settings pages check of the user's paths on OK (a destination
// folder, a stamp's image file), looked at before the checks run: each path
// is looked at on the worker of the place it leads to (CPathLookReplies), so
// the window's thread never waits on a disk, and the checks then read the
// answers. A disk that goes on answering is waited for, however slowly; a
// path whose disk falls silent is NoAnswer.
class CSettingsPathLooks
{
public:
    struct Facts {
        CBoundedPathQuery::Kind kind = CBoundedPathQuery::Kind::NoAnswer;
        bool readableFile = false; // a regular file (or a link to one) the user may read
    };
    // What the looks found, by the path as it was asked; a path not asked
    // reads as one whose disk does not answer.
    class Found
    {
    public:
        Facts Of(const QString& path) const { return m_facts.value(path); }
        void Set(const QString& path, const Facts& facts) { m_facts.insert(path, facts); }

    private:
        QHash<QString, Facts> m_facts;
    };
    using Answered = std::function<void(const Found& found)>;

    // Answers come on `receiver`'s thread, and only while this lives.
    explicit CSettingsPathLooks(QObject* receiver);

    // Looks at `paths` (empty ones are Missing) and calls `answered` once
    // every look has answered. An ask still going is dropped first. With
    // no path to look at, `answered` is called at once.
    void Ask(const QStringList& paths, Answered answered);
    bool Asking() const { return m_asking; }
    // The ask still going, if any, is never answered.
    void Drop();

    // One path's facts, on the worker that reads its disk.
    static Facts LookAt(const QString& path);

private:
    quint64 m_serial = 0;
    bool m_asking = false;
    CPathLookReplies m_replies; // last: cut off before the rest goes
};
