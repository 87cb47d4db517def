#include "platform/CPathLookReplies.h"

#include "platform/LocalFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <mutex>

namespace {

using Kind = CBoundedPathQuery::Kind;

Kind kindHere(const QString& path)
{
    const LocalFileName::Status status = LocalFileName::Stat(path);
    return !status.exists ? Kind::Missing : status.isFolder ? Kind::Folder : Kind::Other;
}

bool stands(Kind kind)
{
    return kind == Kind::Folder || kind == Kind::NoAnswer;
}

} // namespace

// Shared with the looks under way, which may outlive this and the asker.
struct CPathLookReplies::Shared {
    std::mutex mutex;
    QObject* asker = nullptr;

    bool askerLives()
    {
        const std::lock_guard lock(mutex);
        return asker != nullptr;
    }
    void post(const std::shared_ptr<Shared>& self, std::function<void()> reply)
    {
        const std::lock_guard lock(mutex);
        // Held while posting: the asker cannot go in between, and once it
        // has gone, its queue drops what was posted to it. A reply posted
        // before this went, while the asker still lives, is not run either.
        if (asker)
            QMetaObject::invokeMethod(
                asker,
                [self, reply = std::move(reply)] {
                    if (self->askerLives())
                        reply();
                },
                Qt::QueuedConnection);
    }
};

CPathLookReplies::CPathLookReplies(QObject* asker)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->asker = asker;
}

CPathLookReplies::~CPathLookReplies()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->asker = nullptr;
}

void CPathLookReplies::submit(const QString& path, std::function<void()> look, MakeReply makeReply)
{
    CBoundedPathQuery::Submit(path, std::move(look),
                              [shared = m_shared, makeReply = std::move(makeReply)](bool answered) mutable {
                                  // The reply and what it holds leave here with the post.
                                  std::function<void()> reply = std::exchange(makeReply, nullptr)(answered);
                                  shared->post(shared, std::move(reply));
                              });
}

void CPathLookReplies::KindOf(const QString& path, std::function<void(Kind kind)> reply)
{
    if (path.isEmpty()) {
        m_shared->post(m_shared, [reply = std::move(reply)] { reply(Kind::Missing); });
        return;
    }
    Ask<Kind>(
        path, [path] { return kindHere(path); },
        [reply = std::move(reply)](std::optional<Kind> kind) { reply(kind.value_or(Kind::NoAnswer)); });
}

void CPathLookReplies::NearestStandingFolder(const QString& path,
                                             std::function<void(const QString& folder, Kind kind)> reply)
{
    climb(QDir::cleanPath(path), std::move(reply));
}

void CPathLookReplies::climb(const QString& path, std::function<void(const QString& folder, Kind kind)> reply)
{
    // Replies run only while this lives: the next step may be sent from one.
    KindOf(path, [this, path, reply = std::move(reply)](Kind kind) mutable {
        if (path.isEmpty() || stands(kind)) {
            reply(path, kind);
            return;
        }
        if (path == QLatin1String("/") || !QDir::isAbsolutePath(path)) {
            reply(QString(), Kind::Missing);
            return;
        }
        climb(QFileInfo(path).path(), std::move(reply));
    });
}
