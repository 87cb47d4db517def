#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// The sizes of mounted volumes, read beside the caller on each volume's
// own worker (CPlaceGates), so a volume that does not answer (a dead network
// mount) holds its place's worker alone, never the caller. A volume whose
// place has fallen silent counts as not responding; when it answers later
// its sizes arrive like any other answer. One process-wide instance that is
// never destroyed: a worker still waiting on a volume may outlive
// everything else.
class CVolumeSizes : public QObject
{
    Q_OBJECT
public:
    struct Sizes {
        quint64 Total = 0;
        quint64 Free = 0; // bytes available to the user
    };
    enum class State {
        Unknown, // never asked
        Reading, // asked, not answered yet, its place not silent
        NotResponding, // its place is silent (CPlaceGates)
        Ready, // answered with sizes
        Unreadable // answered with an error
    };
    static constexpr int kAnswerBoundMs = 3000;
    // An answer older than this is asked again by the next request.
    static constexpr int kFreshMs = 5000;

    static CVolumeSizes& Instance();

    // Sends a read of each root that is neither being read nor freshly
    // answered to its place; returns at once. Any thread. A root whose read
    // gets no thread stays as it was: not taken for one that does not answer.
    void Request(const QStringList& roots);
    // Asks as Request does and waits for the answer while the root's place
    // answers (at once when the root answered lately, or is silent), and at
    // most `boundMs` when that is not negative; none when it has not
    // answered or could not be read.
    std::optional<Sizes> ReadWithin(const QString& root, int boundMs = -1);
    // Reads `root` on the calling thread, as its place's stand-in does, and
    // keeps the answer.
    void ReadHere(const QString& root);
    State StateOf(const QString& root) const;
    // The last sizes a root answered with, none before its first answer.
    std::optional<Sizes> Known(const QString& root) const;

    // Reads one volume's sizes (on a reading thread); none when it cannot.
    using Reader = std::function<std::optional<Sizes>(const QString& root)>;
    // Replaces the system's reader (statvfs) until reset with nullptr, and
    // forgets every answer and every read still running.
    static void SetReaderForTesting(Reader reader);

signals:
    // A root answered for the first time, or differently from its last
    // answer (emitted on its reading thread).
    void answered(const QString& root);

private:
    CVolumeSizes() = default;
    struct Entry {
        bool reading = false;
        std::chrono::steady_clock::time_point answeredAt;
        bool answeredOnce = false;
        std::optional<Sizes> sizes;
    };
    void read(const QString& root, const Reader& reader, quint64 generation);
    static std::optional<Sizes> systemSizes(const QString& root);

    mutable std::mutex m_mutex;
    std::condition_variable m_read; // a read ended, or was refused
    QHash<QString, Entry> m_entries;
    Reader m_reader;
    // Bumped when the reader is replaced: a read begun before then reports
    // to nobody.
    quint64 m_generation = 0;
};
