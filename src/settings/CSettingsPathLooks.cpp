#include "settings/CSettingsPathLooks.h"

#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include <QFileInfo>

#include <memory>
#include <mutex>

namespace {

// The looks of one ask, shared with them: a look held by a disk that
// does not answer may outlive the ask.
struct Pending {
    std::mutex mutex;
    CSettingsPathLooks::Found found;
    qsizetype left = 0;
};

} // namespace

CSettingsPathLooks::CSettingsPathLooks(QObject* receiver)
    : m_posts(receiver, CDetachedWorkers::Ending::LeaveTasks)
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
    pending->left = asked.size();
    // Called on the GUI thread once the last look has answered.
    const auto done = [this, serial, pending, then = std::move(answered)] {
        if (serial != m_serial || !m_asking)
            return;
        m_asking = false;
        then(pending->found);
    };
    for (const QString& path : asked) {
        const auto facts = std::make_shared<Facts>();
        CBoundedPathQuery::Submit(
            path, [facts, path] { *facts = LookAt(path); },
            [pending, facts, path, done, post = m_posts.Posts()](bool looked) {
                const std::lock_guard lock(pending->mutex);
                pending->found.Set(path, looked ? *facts : Facts());
                if (--pending->left == 0)
                    post(done);
            });
    }
}

void CSettingsPathLooks::Drop()
{
    m_asking = false;
    ++m_serial;
}
