/*
 * Looks at a batch of paths away from the asking thread and hands back one collected answer. Ask
 * sends each distinct path to LookAt through m_replies, and the replies fill one shared Pending
 * until its count reaches zero. A serial number ties replies to their ask, so Drop or a newer Ask
 * silences an older one.
 */
#include "settings/CSettingsPathLooks.h"

#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace {

// The looks of one ask, whose replies come one by one on the asker's thread.
struct Pending {
    CSettingsPathLooks::Found found;
    qsizetype left = 0;
    CSettingsPathLooks::Answered answered;
};

} // namespace

CSettingsPathLooks::CSettingsPathLooks(QObject* receiver)
    : m_replies(receiver)
{
}

CSettingsPathLooks::Facts CSettingsPathLooks::LookAt(const QString& path)
{
    Facts facts;
    const LocalFileName::Status status = LocalFileName::Stat(path);
    CPlaceGates::Beat();
    if (!status.exists)
        facts.kind = CBoundedPathQuery::Kind::Missing;
    else
        facts.kind = status.isFolder ? CBoundedPathQuery::Kind::Folder : CBoundedPathQuery::Kind::Other;
    facts.readableFile = status.isFile && QFileInfo(path).isReadable();
    return facts;
}

void CSettingsPathLooks::Ask(const QStringList& paths, Answered answered)
{
    Drop();
    QStringList asked;
    const auto pending = std::make_shared<Pending>();
    for (const QString& path : paths) {
        if (path.isEmpty())
            pending->found.Set(path, {CBoundedPathQuery::Kind::Missing, false});
        else if (!asked.contains(path))
            asked << path;
    }
    if (asked.isEmpty()) {
        answered(pending->found);
        return;
    }
    m_asking = true;
    const quint64 serial = ++m_serial;
    // Set before the first look is sent, and equal to the number of replies due: for "/a", "",
    // "/a", "/b" it starts at 2, since the empty path is already filled in and the repeat is left
    // out.
    pending->left = asked.size();
    pending->answered = std::move(answered);
    // Replies run only while this lives.
    for (const QString& path : asked) {
        m_replies.Ask<Facts>(
            path, [path] { return LookAt(path); },
            [this, serial, pending, path](std::optional<Facts> facts) {
                // A look without a result is stored as default Facts, which read as NoAnswer and
                // not readable.
                pending->found.Set(path, facts.value_or(Facts()));
                if (--pending->left > 0 || serial != m_serial || !m_asking)
                    return;
                // Cleared before the callback, so that the callback may start a new Ask without
                // its flag being wiped afterwards.
                m_asking = false;
                pending->answered(pending->found);
            });
    }
}

void CSettingsPathLooks::Drop()
{
    m_asking = false;
    ++m_serial;
}
