#include "engine/job/CSourceLooks.h"

#include "engine/naming/CDestinationExistsPolicy.h"
#include "platform/LocalFileName.h"

#include <QHash>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Kind = CBoundedPathQuery::Kind;

Kind kindOf(const QString& path)
{
    const LocalFileName::Status status = LocalFileName::Stat(path);
    if (!status.exists)
        return Kind::Missing;
    return status.isFolder ? Kind::Folder : Kind::Other;
}

// The sources of one volume, and how far its look has come.
struct Volume {
    std::vector<qsizetype> positions;
    QStringList paths;
    bool started = false;
    qsizetype answered = 0;
    std::chrono::steady_clock::time_point lastAnswer; // or when the look began
};

// What the volumes' looks answer. Shared with them: a look held by a volume
// that does not answer outlives the batch.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CSourceLooks::Look> looks;
};

void answerVolume(Answers& answers, Volume& volume, bool canonical)
{
    {
        const std::lock_guard lock(answers.mutex);
        volume.started = true;
    }
    for (qsizetype i = 0; i < volume.paths.size(); ++i) {
        const QString& path = volume.paths.at(i);
        CSourceLooks::Look look;
        look.Kind = kindOf(path);
        if (canonical)
            look.Canonical = CDestinationExistsPolicy::CanonicalPath(path);
        const std::lock_guard lock(answers.mutex);
        answers.looks[static_cast<size_t>(volume.positions[static_cast<size_t>(i)])] = std::move(look);
        ++volume.answered;
        volume.lastAnswer = std::chrono::steady_clock::now();
        answers.changed.notify_all();
    }
}

// Returns once the volume has answered for each of its sources, or has
// given no answer for `boundMs`.
void lookAtVolume(const std::shared_ptr<Answers>& answers, const std::shared_ptr<Volume>& volume, bool canonical,
                  int boundMs)
{
    {
        const std::lock_guard lock(answers->mutex);
        volume->lastAnswer = std::chrono::steady_clock::now();
    }
    if (CBoundedPathQuery::Look(
            volume->paths.constFirst(), [answers, volume, canonical] { answerVolume(*answers, *volume, canonical); },
            boundMs))
        return;
    // Not begun: the volume is known not to answer. Begun: slow or stuck,
    // told apart by whether an answer came within the last bound.
    std::unique_lock lock(answers->mutex);
    while (volume->started && volume->answered < volume->paths.size()) {
        const auto quietUntil = volume->lastAnswer + std::chrono::milliseconds(boundMs);
        if (std::chrono::steady_clock::now() >= quietUntil)
            return;
        answers->changed.wait_until(lock, quietUntil);
    }
}

// The sources by the volume that holds them, in the order the volumes
// first come. The mount table is read once per folder, not per source.
std::vector<std::shared_ptr<Volume>> byVolume(const QStringList& paths)
{
    std::vector<std::shared_ptr<Volume>> volumes;
    QHash<QString, size_t> volumeOfRoot;
    QHash<QString, QString> rootOfFolder;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (path.isEmpty())
            continue;
        const QString folder = path.left(path.lastIndexOf(u'/') + 1);
        auto root = rootOfFolder.find(folder);
        if (root == rootOfFolder.end())
            root = rootOfFolder.insert(folder, CBoundedPathQuery::VolumeRootOf(path));
        auto volume = volumeOfRoot.find(*root);
        if (volume == volumeOfRoot.end()) {
            volume = volumeOfRoot.insert(*root, volumes.size());
            volumes.push_back(std::make_shared<Volume>());
        }
        volumes[*volume]->positions.push_back(i);
        volumes[*volume]->paths.append(path);
    }
    return volumes;
}

} // namespace

std::vector<CSourceLooks::Look> CSourceLooks::LookAt(const QStringList& paths, bool canonical, int boundMs)
{
    const auto answers = std::make_shared<Answers>();
    answers->looks.resize(static_cast<size_t>(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths.at(i).isEmpty())
            answers->looks[static_cast<size_t>(i)].Kind = Kind::Missing;
    }
    std::vector<std::thread> looking;
    for (const std::shared_ptr<Volume>& volume : byVolume(paths)) {
        try {
            looking.emplace_back(lookAtVolume, answers, volume, canonical, boundMs);
        } catch (const std::system_error&) {
            lookAtVolume(answers, volume, canonical, boundMs); // no thread to spare: one volume after another
        }
    }
    for (std::thread& thread : looking)
        thread.join();
    const std::lock_guard lock(answers->mutex);
    return answers->looks;
}
