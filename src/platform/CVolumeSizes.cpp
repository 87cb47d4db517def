/*
 * Reads the total and free bytes of volumes and keeps the last answer of each root. Request marks
 * a root as being read and submits the work to its place; read then runs the reader, stores the
 * answer, wakes the waiters and emits a signal if something changed. The entries, the reader and
 * the generation share one mutex, which is not held while a volume is being asked.
 */
#include "platform/CVolumeSizes.h"

#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include <sys/statvfs.h>

CVolumeSizes& CVolumeSizes::Instance()
{
    // Never destroyed: a worker stuck on a dead volume reports to it
    // whenever the volume answers, even while the process ends.
    static auto* instance = new CVolumeSizes;
    return *instance;
}

std::optional<CVolumeSizes::Sizes> CVolumeSizes::systemSizes(const QString& root)
{
    struct statvfs info {
    };
    if (::statvfs(LocalFileName::Encode(root).constData(), &info) != 0)
        return std::nullopt;
    // Counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000. They are widened
    // before multiplying, so the product is made in 64 bits. f_bavail leaves out blocks reserved
    // for root.
    return Sizes{quint64(info.f_blocks) * info.f_frsize, quint64(info.f_bavail) * info.f_frsize};
}

void CVolumeSizes::Request(const QStringList& roots)
{
    const auto now = std::chrono::steady_clock::now();
    QStringList asked;
    Reader reader;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        reader = m_reader ? m_reader : Reader(&CVolumeSizes::systemSizes);
        generation = m_generation;
        for (const QString& root : roots) {
            Entry& entry = m_entries[root];
            // An answer 4000 ms old is kept, one 6000 ms old is asked again. Since the mark is set
            // under this lock, a root named twice, or by two threads, is sent once.
            if (entry.reading || (entry.answeredOnce && now - entry.answeredAt < std::chrono::milliseconds(kFreshMs)))
                continue;
            entry.reading = true;
            asked << root;
        }
    }
    // Sent without the lock: a refusal answers on this thread.
    for (const QString& root : asked) {
        CPlaceGates::Instance().Submit(
            root, [this, root, reader, generation] { read(root, reader, generation); },
            [this, root, generation](bool answered) {
                if (answered)
                    return;
                // Refused (a silent place, no thread): not being read now.
                const std::lock_guard lock(m_mutex);
                // After the reader was replaced, the entry belongs to newer reads and must not be
                // touched.
                if (generation == m_generation)
                    m_entries[root].reading = false;
                m_read.notify_all();
            });
    }
}

void CVolumeSizes::ReadHere(const QString& root)
{
    Reader reader;
    quint64 generation = 0;
    {
        const std::lock_guard lock(m_mutex);
        reader = m_reader ? m_reader : Reader(&CVolumeSizes::systemSizes);
        generation = m_generation;
    }
    read(root, reader, generation);
}

void CVolumeSizes::read(const QString& root, const Reader& reader, quint64 generation)
{
    // Called without the lock: it may block for as long as the volume does, and StateOf and Known
    // need the mutex.
    const std::optional<Sizes> sizes = reader(root);
    bool changed = false;
    {
        const std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        Entry& entry = m_entries[root];
        changed = !entry.answeredOnce || entry.sizes.has_value() != sizes.has_value()
                  || (sizes && (entry.sizes->Total != sizes->Total || entry.sizes->Free != sizes->Free));
        entry.reading = false;
        entry.answeredOnce = true;
        entry.answeredAt = std::chrono::steady_clock::now();
        entry.sizes = sizes;
        m_read.notify_all();
    }
    // Emitted after the lock is released, because a directly connected slot may call Known or
    // StateOf, which take the same mutex.
    if (changed)
        emit answered(root);
}

std::optional<CVolumeSizes::Sizes> CVolumeSizes::ReadWithin(const QString& root, int boundMs)
{
    if (StateOf(root) == State::NotResponding)
        return std::nullopt;
    Request({root});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    std::unique_lock lock(m_mutex);
    // The judge answers a silent place's reads "no answer": the wait ends.
    const auto ended = [&] { return !m_entries[root].reading; };
    // A place falling silent need not wake m_read, so the wait looks for it at this interval. A
    // negative bound leaves only an answer, a refusal or silence to end the loop.
    constexpr std::chrono::milliseconds kLookAgain{200};
    while (!ended()) {
        if (boundMs >= 0 && std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        m_read.wait_for(lock, kLookAgain);
        if (CPlaceGates::Instance().IsSilent(root))
            return std::nullopt;
    }
    return m_entries.value(root).sizes;
}

CVolumeSizes::State CVolumeSizes::StateOf(const QString& root) const
{
    // Silence comes before any stored answer; Known still gives the old sizes.
    if (CPlaceGates::Instance().IsSilent(root))
        return State::NotResponding;
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(root);
    if (found == m_entries.constEnd() || (!found->answeredOnce && !found->reading))
        return State::Unknown;
    // A read that has answered before is only asked again: its last answer stands meanwhile.
    if (!found->answeredOnce)
        return State::Reading;
    return found->sizes ? State::Ready : State::Unreadable;
}

std::optional<CVolumeSizes::Sizes> CVolumeSizes::Known(const QString& root) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(root);
    return found == m_entries.constEnd() ? std::nullopt : found->sizes;
}

void CVolumeSizes::SetReaderForTesting(Reader reader)
{
    CVolumeSizes& sizes = Instance();
    const std::lock_guard lock(sizes.m_mutex);
    sizes.m_reader = std::move(reader);
    sizes.m_entries.clear();
    // Changed under the same lock as the clearing, so a read still running cannot write into the
    // new table.
    ++sizes.m_generation;
}
