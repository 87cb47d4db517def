#include "engine/job/CSourceLooks.h"

#include "engine/naming/CDestinationExistsPolicy.h"
#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using Kind = CBoundedPathQuery::Kind;

constexpr qsizetype kInFlight = 512;

Kind kindOf(const QString& path)
{
    const LocalFileName::Status status = LocalFileName::Stat(path);
    if (!status.exists)
        return Kind::Missing;
    return status.isFolder ? Kind::Folder : Kind::Other;
}

// What the looks answer. Shared with them: a look held by a disk that does
// not answer outlives the batch.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CSourceLooks::Look> looks;
    qsizetype left = 0;
};

} // namespace

std::vector<CSourceLooks::Look> CSourceLooks::LookAt(const QStringList& paths, bool canonical, int /*boundMs*/)
{
    const auto answers = std::make_shared<Answers>();
    answers->looks.resize(static_cast<size_t>(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (path.isEmpty()) {
            answers->looks[static_cast<size_t>(i)].Kind = Kind::Missing;
            continue;
        }
        {
            // A list may name millions: only so many wait at once.
            std::unique_lock lock(answers->mutex);
            answers->changed.wait(lock, [&] { return answers->left < kInFlight; });
            ++answers->left;
        }
        // Each source goes to the place its path leads to: a link into a
        // disk that does not answer holds up that source alone.
        const auto look = std::make_shared<Look>();
        CBoundedPathQuery::Submit(
            path,
            [look, path, canonical] {
                look->Kind = kindOf(path);
                CPlaceGates::Beat();
                if (canonical)
                    look->Canonical = CDestinationExistsPolicy::CanonicalPath(path);
            },
            [answers, look, i](bool answered) {
                const std::lock_guard lock(answers->mutex);
                if (answered)
                    answers->looks[static_cast<size_t>(i)] = std::move(*look);
                --answers->left;
                answers->changed.notify_all();
            });
    }
    std::unique_lock lock(answers->mutex);
    // Every look is answered: done, or its place fell silent.
    answers->changed.wait(lock, [&] { return answers->left == 0; });
    return answers->looks;
}
