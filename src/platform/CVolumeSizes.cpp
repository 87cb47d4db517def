#include "platform/CVolumeSizes.h"

#include "platform/CBoundedCall.h"
#include "platform/LocalFileName.h"

#include <sys/statvfs.h>

CVolumeSizes& CVolumeSizes::Instance()
{
    // Never destroyed: a reading thread stuck on a dead volume reports to it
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
    return Sizes{quint64(info.f_blocks) * info.f_frsize, quint64(info.f_bavail) * info.f_frsize};
}

void CVolumeSizes::Request(const QStringList& roots)
{
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_mutex);
    const Reader reader = m_reader ? m_reader : Reader(&CVolumeSizes::systemSizes);
    const quint64 generation = m_generation;
    for (const QString& root : roots) {
        Entry& entry = m_entries[root];
        if (entry.reading || (entry.answeredOnce && now - entry.answeredAt < std::chrono::milliseconds(kFreshMs)))
            continue;
        // Started under the lock, which the read takes only once it has
        // answered: the entry holds its read before the read reports.
        entry.running = CBoundedCall::Start([this, root, reader, generation] { read(root, reader, generation); });
        // No thread to be had: this request has no answer, and the volume
        // is not taken for one that does not answer.
        entry.reading = entry.running.has_value();
        entry.askedAt = now;
    }
}

void CVolumeSizes::read(const QString& root, const Reader& reader, quint64 generation)
{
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
    }
    if (changed)
        emit answered(root);
}

std::optional<CVolumeSizes::Sizes> CVolumeSizes::ReadWithin(const QString& root, int boundMs)
{
    if (StateOf(root) == State::NotResponding)
        return std::nullopt;
    Request({root});
    std::optional<CBoundedCall::Running> running;
    {
        const std::lock_guard lock(m_mutex);
        const Entry& entry = m_entries[root];
        if (!entry.reading)
            return entry.sizes;
        running = entry.running;
    }
    if (!running || !running->WaitWithin(boundMs))
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    return m_entries.value(root).sizes;
}

CVolumeSizes::State CVolumeSizes::StateOf(const QString& root) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(root);
    if (found == m_entries.constEnd())
        return State::Unknown;
    if (found->reading) {
        const bool late =
            std::chrono::steady_clock::now() - found->askedAt >= std::chrono::milliseconds(kAnswerBoundMs);
        // A read that has answered before is only asked again: its last answer stands meanwhile.
        if (!found->answeredOnce || late)
            return late ? State::NotResponding : State::Reading;
    }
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
    ++sizes.m_generation;
}
