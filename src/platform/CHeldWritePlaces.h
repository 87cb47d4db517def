#pragma once

#include <QHash>
#include <QString>

#include <mutex>

// The places (disks, by mount point) where a write of ours is held in the
// kernel, counted per write: while one is, a later write there is refused
// at once instead of holding one more thread. Any thread.
class CHeldWritePlaces
{
public:
    static CHeldWritePlaces& Instance();

    void Hold(const QString& place);
    // Once per Hold, when the held write has come back.
    void Release(const QString& place);
    bool Holds(const QString& place) const;

private:
    CHeldWritePlaces() = default;

    mutable std::mutex m_mutex;
    QHash<QString, int> m_count;
};
