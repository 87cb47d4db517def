#pragma once

#include "platform/CBoundedPathQuery.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;

// Looks through the door (CBoundedPathQuery::Submit) for an object that
// must go on answering, a window's above all: the look runs on the place's
// worker, and its reply is a queued call on the object's thread, never one
// made while the caller waits. A reply that comes after the object has
// gone, or after this has gone (an owner keeps this as a member, which goes
// before the object does), is dropped: never run, destroyed on whichever
// thread had it. So a reply may hold the object's `this`, but nothing that
// must be destroyed on the object's thread (a model index).
class CPathLookReplies
{
public:
    using Kind = CBoundedPathQuery::Kind;

    explicit CPathLookReplies(QObject* asker);
    ~CPathLookReplies();
    CPathLookReplies(const CPathLookReplies&) = delete;
    CPathLookReplies& operator=(const CPathLookReplies&) = delete;

    // Runs `look` on the worker of the place `path` leads to and replies
    // with what it returned; none when the place does not answer (then
    // `look` may never run) or no thread could be started. `look` must own
    // what it touches: a stuck one outlives this.
    template <typename T>
    void Ask(const QString& path, std::function<T()> look, std::function<void(std::optional<T>)> reply)
    {
        const auto answer = std::make_shared<std::optional<T>>();
        submit(
            path, [answer, look = std::move(look)] { *answer = look(); },
            [answer, reply = std::move(reply)](bool answered) mutable {
                // Unanswered, a stuck look may still write its answer: it is not read.
                return [answered, answer, reply = std::move(reply)] {
                    reply(answered ? std::move(*answer) : std::nullopt);
                };
            });
    }
    // What `path` is (NoAnswer when its place does not answer); an empty
    // path is Missing, replied without a look.
    void KindOf(const QString& path, std::function<void(Kind kind)> reply);
    // `path` itself when it stands (a folder, or one whose place does not
    // answer), else the nearest folder above it that does, with what it
    // was found to be; an empty path when none does. A look a folder,
    // each answer on the asker's thread.
    void NearestStandingFolder(const QString& path, std::function<void(const QString& folder, Kind kind)> reply);

private:
    struct Shared;
    // Makes the reply on the worker (or the judge) from whether the look
    // was answered, and posts it to the asker.
    using MakeReply = std::function<std::function<void()>(bool answered)>;
    void submit(const QString& path, std::function<void()> look, MakeReply makeReply);
    void climb(const QString& path, std::function<void(const QString& folder, Kind kind)> reply);

    std::shared_ptr<Shared> m_shared;
};
