#include "engine/sources/CSourceFileGate.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// The places of the files a gate was asked about: looking one up reads
// the mount table, and a document reads its sources piece by piece.
class Places
{
public:
    QString Of(const std::string& path)
    {
        const std::lock_guard lock(m_mutex);
        if (m_places.size() > 4096)
            m_places.clear();
        auto found = m_places.find(path);
        if (found == m_places.end())
            found =
                m_places
                    .emplace(path, CBoundedPathQuery::PlaceOf(LocalFileName::Decode(QByteArray::fromStdString(path))))
                    .first;
        return found->second;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, QString> m_places;
};

// A call sent to a place, as its answer reaches the job's thread.
struct Waiting {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool answered = false;
};

thread_local bool t_refused = false;

PdfFileCallAnswer refused(const std::string& path)
{
    t_refused = true;
    PdfFileCallAnswer answer;
    answer.kind = PdfFileCallAnswer::Kind::Refused;
    answer.message =
        CBoundedPathQuery::NoAnswerText(LocalFileName::Decode(QByteArray::fromStdString(path))).toStdString();
    return answer;
}

PdfFileCallAnswer run(Places& places, const std::string& path, std::function<void()> call,
                      const std::function<bool()>& cancelled)
{
    const QString place = places.Of(path);
    if (CPlaceGates::Instance().IsSilent(place))
        return refused(path);
    const auto waiting = std::make_shared<Waiting>();
    CPlaceGates::Instance().Submit(place, std::move(call), [waiting](bool answered) {
        const std::lock_guard lock(waiting->mutex);
        waiting->done = true;
        waiting->answered = answered;
        waiting->changed.notify_all();
    });
    constexpr std::chrono::milliseconds kLookAtCancelEvery{100};
    std::unique_lock lock(waiting->mutex);
    // A read its disk answers is done, Cancel or not: the layer finishes
    // small work rather than give it up. Only a read the disk holds is left.
    while (!waiting->changed.wait_for(lock, kLookAtCancelEvery, [&waiting] { return waiting->done; })) {
        if (cancelled && cancelled()) {
            PdfFileCallAnswer answer;
            answer.kind = PdfFileCallAnswer::Kind::Cancelled;
            return answer;
        }
    }
    return waiting->answered ? PdfFileCallAnswer{} : refused(path);
}

} // namespace

bool CSourceFileGate::TakeRefused()
{
    return std::exchange(t_refused, false);
}

PdfFileGate CSourceFileGate::Make()
{
    const auto places = std::make_shared<Places>();
    PdfFileGate gate;
    gate.run = [places](const std::string& path, std::function<void()> call, const std::function<bool()>& cancelled) {
        return run(*places, path, std::move(call), cancelled);
    };
    gate.answered = [] { CPlaceGates::Beat(); };
    gate.leave = [places](const std::string& path, std::function<void()> call) {
        CPlaceGates::Instance().Submit(places->Of(path), std::move(call), [](bool) {});
    };
    return gate;
}
