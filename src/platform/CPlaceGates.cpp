/*
 * Queues the looks of each place for one worker thread, and answers them with false when that
 * worker stops making progress. Submit files a look, serve runs it with the lock released, and
 * judge sleeps until the earliest deadline and takes the answer away from a worker that overran
 * it. m_mutex guards the places and the notes of resolved paths; work, answers and waiting calls
 * run outside it, so they may call back in. A worker owns its place only while Place::server holds
 * its id, which serve checks again after letting the lock go.
 */
#include "platform/CPlaceGates.h"

#include <algorithm>

#include "platform/CBoundedCall.h"
#include "platform/CVolumeSizes.h"

#include <deque>
#include <utility>
#include <vector>

namespace {

// Enough for every link a user keeps; past it the oldest knowledge goes.
constexpr qsizetype kMaxResolved = 4096;
// A worker with nothing to do for this long ends; the next look starts one.
constexpr std::chrono::seconds kIdleEnd{10};

// Matches whole names: "/mnt/a" covers "/mnt/a/x" but not "/mnt/ab". Past the equality test a path
// that starts with root is longer than it, so the index stays in range.
bool isUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || (path.startsWith(root) && path.at(root.size()) == QLatin1Char('/'));
}

} // namespace

struct CPlaceGates::Item {
    Work work;
    Answer answer;
};

struct CPlaceGates::Place {
    QString name;
    std::condition_variable queued;
    std::deque<Item> queue;
    Answer running; // the answer of the look the worker runs now
    bool busy = false;
    quint64 server = 0; // the worker that serves the queue, 0: none
    int threads = 0;
    Clock::time_point progress;
    bool silent = false;
    std::vector<std::function<void()>> whenAnswering;
};

namespace {

// The place and worker the calling thread serves, for Beat().
thread_local CPlaceGates::Clock::time_point* t_progress = nullptr;
thread_local std::mutex* t_mutex = nullptr;
thread_local const quint64* t_server = nullptr;
thread_local quint64 t_worker = 0;
thread_local const QString* t_place = nullptr;

} // namespace

CPlaceGates& CPlaceGates::Instance()
{
    static auto* instance = new CPlaceGates;
    return *instance;
}

CPlaceGates::Place& CPlaceGates::placeNamed(const QString& name)
{
    std::shared_ptr<Place>& place = m_places[name];
    if (!place) {
        place = std::make_shared<Place>();
        place->name = name;
    }
    return *place;
}

void CPlaceGates::Submit(const QString& place, Work work, Answer answer)
{
    std::unique_lock lock(m_mutex);
    ensureJudge();
    Place& at = placeNamed(place);
    // A place can have no worker and still hold its full number of threads, as when released
    // workers have not left yet; the look is then refused rather than a third thread started.
    if (at.silent || (at.server == 0 && at.threads >= kThreadsPerPlace)) {
        lock.unlock();
        answer(false);
        return;
    }
    at.queue.push_back({std::move(work), std::move(answer)});
    if (at.server == 0 && !startWorker(at, false)) {
        // No thread to be had: this look has no answer, and the place is
        // not taken for one that does not answer.
        Answer refused = std::move(at.queue.back().answer);
        at.queue.pop_back();
        lock.unlock();
        refused(false);
        return;
    }
    at.queued.notify_all();
}

bool CPlaceGates::startWorker(Place& place, bool standIn)
{
    const quint64 id = m_nextWorker++;
    std::shared_ptr<Place> held = m_places.value(place.name);
    if (!CBoundedCall::Start([this, held, id, standIn] { serve(*held, id, standIn); }))
        return false;
    ++place.threads;
    if (!standIn)
        place.server = id;
    return true;
}

void CPlaceGates::serve(Place& place, quint64 id, bool standIn)
{
    if (standIn) {
        // Asks the volume what a stuck look cannot say: whether it answers.
        CVolumeSizes::Instance().ReadHere(place.name);
    }
    std::unique_lock lock(m_mutex);
    if (standIn) {
        if (place.server == 0)
            place.server = id;
        answersAgain(place, lock);
    }
    t_progress = &place.progress;
    t_mutex = &m_mutex;
    t_server = &place.server;
    t_worker = id;
    t_place = &place.name;
    for (;;) {
        if (place.server != id)
            break; // replaced while stuck, and another serves now
        if (place.queue.empty()) {
            if (!place.queued.wait_for(lock, kIdleEnd, [&] { return !place.queue.empty() || place.server != id; })) {
                place.server = 0;
                break;
            }
            continue;
        }
        Item item = std::move(place.queue.front());
        place.queue.pop_front();
        // Kept in the place while the work runs, so the judge can take it and answer for a stuck
        // worker.
        place.running = std::move(item.answer);
        place.busy = true;
        // The bound counts from here, so time spent in the queue is not held against a look.
        place.progress = Clock::now();
        m_judged.notify_all();
        lock.unlock();
        item.work();
        // Frees what the look captured outside the lock and while the place is still busy, so a
        // destructor that hangs is judged as well.
        item.work = nullptr;
        lock.lock();
        if (place.server != id) {
            // Judged stuck meanwhile, and answered: the disk answers again.
            if (place.server == 0)
                place.server = id;
            answersAgain(place, lock);
            continue;
        }
        place.busy = false;
        place.progress = Clock::now();
        Answer answered = std::move(place.running);
        place.running = nullptr;
        lock.unlock();
        if (answered)
            answered(true);
        lock.lock();
    }
    t_progress = nullptr;
    t_place = nullptr;
    --place.threads;
}

// Expects the lock held and returns with it held, but the place may have changed in between, so
// serve goes back to its check of server. The list is swapped out first, so each call runs once.
void CPlaceGates::answersAgain(Place& place, std::unique_lock<std::mutex>& lock)
{
    place.silent = false;
    if (place.whenAnswering.empty())
        return;
    const std::vector<std::function<void()>> calls = std::exchange(place.whenAnswering, {});
    lock.unlock();
    for (const std::function<void()>& call : calls)
        call();
    lock.lock();
}

void CPlaceGates::WhenAnswering(const QString& place, std::function<void()> call)
{
    std::unique_lock lock(m_mutex);
    Place& at = placeNamed(place);
    // Tested and stored under one lock, so the silence cannot end in between and leave the call
    // behind.
    if (at.silent) {
        at.whenAnswering.push_back(std::move(call));
        return;
    }
    lock.unlock();
    call();
}

void CPlaceGates::LetIdleWorkersGo()
{
    const std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Place>& place : std::as_const(m_places)) {
        if (place->server != 0 && !place->busy && place->queue.empty()) {
            place->server = 0;
            place->queued.notify_all();
        }
    }
    // The judge goes too: the stand-ins it starts ask the volumes from
    // where the next look comes.
    ++m_judgeEra;
    m_judgeRunning = false;
    m_judged.notify_all();
}

void CPlaceGates::ensureJudge()
{
    if (m_judgeRunning)
        return;
    m_judgeRunning = CBoundedCall::Start([this, era = m_judgeEra] { judge(era); }).has_value();
}

void CPlaceGates::judge(quint64 era)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (era != m_judgeEra)
            return; // another judges from now on
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::vector<Answer> unanswered;
        for (const std::shared_ptr<Place>& place : std::as_const(m_places)) {
            if (!place->busy || place->server == 0)
                continue;
            // A beat moves this on: with the bound of 3000 ms, a look begun at 0 that beat at 2000
            // is due at 5000. Beats do not wake the judge; it wakes at the old time, finds the new
            // one and sleeps again.
            const Clock::time_point due = place->progress + kAnswerBound;
            if (now < due) {
                next = std::min(next, due);
                continue;
            }
            // Silent: the stuck look and those behind it get their answer.
            place->silent = true;
            place->busy = false;
            place->server = 0;
            unanswered.push_back(std::move(place->running));
            place->running = nullptr;
            for (Item& item : place->queue)
                unanswered.push_back(std::move(item.answer));
            place->queue.clear();
            if (place->threads < kThreadsPerPlace)
                startWorker(*place, true);
        }
        if (!unanswered.empty()) {
            lock.unlock();
            for (const Answer& answer : unanswered) {
                if (answer)
                    answer(false);
            }
            lock.lock();
            continue;
        }
        if (next == Clock::time_point::max())
            m_judged.wait(lock);
        else
            m_judged.wait_until(lock, next);
    }
}

void CPlaceGates::Beat()
{
    if (!t_progress)
        return;
    const std::lock_guard lock(*t_mutex);
    // A worker judged stuck and replaced beats for nobody.
    if (*t_server == t_worker)
        *t_progress = Clock::now();
}

bool CPlaceGates::OnWorker()
{
    return t_progress != nullptr;
}

QString CPlaceGates::CurrentPlace()
{
    return t_place ? *t_place : QString();
}

bool CPlaceGates::IsSilent(const QString& place) const
{
    const std::lock_guard lock(m_mutex);
    const std::shared_ptr<Place> found = m_places.value(place);
    return found && found->silent;
}

int CPlaceGates::ThreadsOf(const QString& place) const
{
    const std::lock_guard lock(m_mutex);
    const std::shared_ptr<Place> found = m_places.value(place);
    return found ? found->threads : 0;
}

bool CPlaceGates::AnyLookUnderWay() const
{
    const std::lock_guard lock(m_mutex);
    // Silence counts too, as the judge clears busy while the stuck thread may still be held.
    return std::any_of(m_places.cbegin(), m_places.cend(),
                       [](const std::shared_ptr<Place>& place) { return place->busy || place->silent; });
}

void CPlaceGates::NoteResolved(const QString& path, const QString& resolved)
{
    const std::lock_guard lock(m_mutex);
    // The path leads to itself now, so an earlier note must not go on redirecting it.
    if (path == resolved) {
        m_resolved.remove(path);
        return;
    }
    if (m_resolved.size() >= kMaxResolved)
        m_resolved.clear();
    m_resolved.insert(path, resolved);
}

QString CPlaceGates::Resolved(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    QString from;
    // The longest match wins: with "/home/u/d" noted as "/mnt/big", "/home/u/d/x" becomes
    // "/mnt/big/x". The result is not looked up again.
    for (auto it = m_resolved.constBegin(); it != m_resolved.constEnd(); ++it) {
        if (it.key().size() > from.size() && isUnder(path, it.key()))
            from = it.key();
    }
    return from.isEmpty() ? path : m_resolved.value(from) + path.mid(from.size());
}
