#include "platform/CProfileStore.h"

#include "platform/CAtomicFileWriter.h"
#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CEventLoopWait.h"
#include "platform/IniFormat.h"
#include "platform/LocalFileName.h"
#include "platform/ProfileHistoryMerge.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<CProfileStore*> g_current{nullptr};

// How often the read at start is asked again while its disk answers
// between the tries, and how long it may take in all, the tries and the
// look at the config folder before Qt starts each.
constexpr int kStartReadTries = 5;
constexpr std::chrono::seconds kStartReadWait{10};

// How often a write that has not ended asks its disk whether it answers.
constexpr std::chrono::milliseconds kProbeEvery{250};

// Waits until the place of `path` answers again: true when it does before
// `giveUp`. A dead disk's stays silent, a starved worker's answers once it
// has run.
bool answersAgainBefore(const QString& path, std::chrono::steady_clock::time_point giveUp)
{
    CEventLoopWait wait;
    CBoundedPathQuery::WhenAnswering(path, wait.DoneCall());
    return wait.Wait(giveUp, CEventLoopWait::AtTheEnd::Ends);
}

// The user's config folder while the process uses a stand-in for it.
QString& realConfigFolder()
{
    static QString folder;
    return folder;
}

std::unique_ptr<QTemporaryDir>& configStandIn()
{
    static std::unique_ptr<QTemporaryDir> standIn;
    return standIn;
}

// What the user's environment said before the stand-in: the programs we
// start get it back. Set before any thread starts, read only afterwards.
struct UserConfigHome {
    bool set = false;
    QByteArray value;
};
UserConfigHome& userConfigHome()
{
    static UserConfigHome home;
    return home;
}

// The stand-in's path as plain bytes, for the forced end, which may run
// while the program's statics are taken apart.
std::atomic<char*> g_standInPath{nullptr};

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    ::remove(path);
    return 0;
}

CProfileStore& defaultStore()
{
    // Never destroyed: static destruction comes after the application and
    // Qt's own statics are gone, when no file may be written any more.
    static CProfileStore* const store = new CProfileStore(CProfileStore::DefaultFilePath());
    return *store;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The bytes of a regular file of at most `maxSize` bytes. Opened without
// blocking, so that a FIFO or a device is looked at, never waited on.
// Failing to open or read it is Unreadable: the cause is outside the file.
CProfileStore::ReadResult readBounded(const QString& path, qint64 maxSize, QByteArray& bytes, QString& reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return CProfileStore::ReadResult::Missing;
        reason = systemError(error);
        // A loop of links is the name itself gone bad; anything else says
        // nothing of the file.
        return error == ELOOP ? CProfileStore::ReadResult::Refused : CProfileStore::ReadResult::Unreadable;
    }
    struct stat info {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        reason = QStringLiteral("it is not a regular file");
    else if (info.st_size > maxSize)
        reason = QStringLiteral("it is larger than %1 KB").arg(maxSize / 1024);
    bytes.resize(reason.isEmpty() ? qsizetype(info.st_size) + 1 : 0);
    qsizetype got = 0;
    QString readError;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = systemError(errno);
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    if (!readError.isEmpty()) {
        reason = readError;
        return CProfileStore::ReadResult::Unreadable;
    }
    if (reason.isEmpty() && got > maxSize)
        reason = QStringLiteral("it is larger than %1 KB").arg(maxSize / 1024);
    return reason.isEmpty() ? CProfileStore::ReadResult::Read : CProfileStore::ReadResult::Refused;
}

// How many lines of an INI text set a value.
qsizetype valueLines(const QByteArray& text)
{
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (QByteArrayView(text).sliced(start, end - start).contains('='))
            ++count;
        start = end + 1;
    }
    return count;
}

// An exclusive lock on "<profile>.lock", held while the profile is read,
// merged and written. Another copy's lock is waited for at most
// kLockWaitMs (TimedOut() then says so); without a lock file (a folder
// that takes none) nothing is locked, as before there was a lock.
class ProfileLock
{
public:
    // `beat` is called at each try: another copy's lock is no silent disk.
    ProfileLock(const QString& profilePath, const std::function<void()>& beat)
        : m_fd(::open(QFile::encodeName(profilePath + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600))
    {
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CProfileStore::kLockWaitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                m_timedOut = true;
                return;
            }
            beat();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~ProfileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    bool TimedOut() const { return m_timedOut; }

private:
    int m_fd;
    bool m_timedOut = false;
};

// A write of the profile on a thread of its own, as its waiter sees it:
// when it last made progress (a step ended, a try for the lock, an answer
// of its disk to the waiter's look), and whether it has ended.
class WriteProgress
{
public:
    using Clock = std::chrono::steady_clock;

    void Beat()
    {
        const std::lock_guard lock(m_mutex);
        m_last = Clock::now();
    }
    void End()
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    // Waits until the write ends (true) or has made no progress for
    // `silence` (false). A look at `place` asks its disk meanwhile, now
    // and then: a slow disk answers it, however long one step of the
    // write takes; a dead one does not.
    bool WaitWhileAnswering(const QString& place, std::chrono::milliseconds silence,
                            const std::shared_ptr<WriteProgress>& self)
    {
        std::unique_lock lock(m_mutex);
        m_last = Clock::now();
        while (!m_ended) {
            const Clock::time_point now = Clock::now();
            if (now - m_last >= silence)
                return false;
            if (!m_probing && now >= m_nextProbe) {
                m_probing = true;
                m_nextProbe = now + kProbeEvery;
                lock.unlock();
                CBoundedPathQuery::SubmitKindOf(place, [self](CBoundedPathQuery::Kind kind) {
                    const std::lock_guard answered(self->m_mutex);
                    self->m_probing = false;
                    if (kind != CBoundedPathQuery::Kind::NoAnswer)
                        self->m_last = Clock::now();
                    self->m_changed.notify_all();
                });
                lock.lock();
                continue;
            }
            const Clock::time_point silentFrom = m_last + silence;
            m_changed.wait_until(lock, m_probing ? silentFrom : std::min(silentFrom, m_nextProbe));
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_last = Clock::now();
    Clock::time_point m_nextProbe;
    bool m_probing = false;
    bool m_ended = false;
};

// The INI text of `values`, made by QSettings in a private folder inside
// `folder` (the temporary folder when empty). It is read back and
// compared, since QSettings reports no error of a full disk.
bool formatIn(const QString& folder, const QMap<QString, QVariant>& values, QByteArray& text, QString& reason)
{
    std::optional<QTemporaryDir> scratch;
    if (folder.isEmpty())
        scratch.emplace();
    else
        scratch.emplace(folder + QStringLiteral("/.velmora-settings-XXXXXX"));
    reason = QStringLiteral("the settings text could not be made in \"%1\"")
                 .arg(folder.isEmpty() ? QDir::tempPath() : folder);
    if (!scratch->isValid()) {
        reason += QStringLiteral(": ") + scratch->errorString();
        return false;
    }
    const QString draft = scratch->filePath(QStringLiteral("write.ini"));
    {
        QSettings file(draft, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
        file.sync();
        if (file.status() != QSettings::NoError)
            return false;
    }
    QFile written(draft);
    if (!values.isEmpty() && !written.open(QIODevice::ReadOnly))
        return false;
    text = written.isOpen() ? written.readAll() : QByteArray();
    QMap<QString, QVariant> check;
    if (!IniFormat::Parse(text, check) || check != values)
        return false;
    reason.clear();
    return true;
}

using Values = QMap<QString, QVariant>;

// `target` with what changed from `from` to `to` made in it.
Values withChanges(Values target, const Values& from, const Values& to)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        if (!to.contains(it.key()))
            target.remove(it.key());
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        const auto was = from.constFind(it.key());
        if (was == from.cend() || was.value() != it.value())
            target.insert(it.key(), it.value());
    }
    return target;
}

// Each history this process changed, merged as a list with the file's:
// value by value, one copy's entries would stand at the other's numbers.
// What was read at start stands for what this process showed, so a second
// save does not take the other copy's entries it merged in for removed.
void mergeHistories(Values& merged, const Values& now, const Values& values, const QMap<QString, int>& limits,
                    const Values& loaded)
{
    for (auto it = limits.cbegin(); it != limits.cend(); ++it) {
        const QStringList mine = ProfileHistoryMerge::Read(values, it.key());
        const QStringList old = ProfileHistoryMerge::Read(loaded, it.key());
        const QStringList theirs = ProfileHistoryMerge::Read(now, it.key());
        if (mine == old || theirs == mine)
            continue;
        const QStringList entries = theirs == old ? mine : ProfileHistoryMerge::Merged(mine, theirs, old, it.value());
        ProfileHistoryMerge::Write(merged, it.key(), entries);
    }
}

// What the file holds now with this process's changes made in it: another
// copy of the program may have written it since it was read. A file that
// cannot be read now is taken as it was.
Values mergedWithFile(const QString& path, const Values& values, const Values& base,
                      const QMap<QString, int>& historyLimits, const Values& historiesRead)
{
    Values now;
    QString ignored;
    if (const CProfileStore::ReadResult result =
            CProfileStore::ReadIniFile(path, CProfileStore::kMaxFileSize, now, ignored);
        result == CProfileStore::ReadResult::Refused || result == CProfileStore::ReadResult::Unreadable)
        now = base;
    Values merged = withChanges(now, base, values);
    mergeHistories(merged, now, values, historyLimits, historiesRead);
    return merged;
}

} // namespace

CProfileStore::CProfileStore(const QString& filePath)
    : m_path(filePath)
{
    load();
}

CProfileStore::~CProfileStore()
{
    if (HasUnflushedChanges())
        flushNow();
}

void CProfileStore::load()
{
    const std::optional<Loaded> loaded = readThroughDoor(m_path);
    if (!loaded) {
        keepUnanswered();
    } else {
        m_base = loaded->values;
        switch (loaded->result) {
        case ReadResult::Missing:
        case ReadResult::Read: break;
        case ReadResult::Refused: setAside(loaded->reason); break;
        case ReadResult::Unreadable: keepUnread(loaded->reason); break;
        }
    }
    m_values = m_base;
    m_tried = m_base;
    m_histories.loaded = m_base;
}

std::optional<CProfileStore::Loaded> CProfileStore::readThroughDoor(const QString& path)
{
    const auto read = [path] {
        Loaded loaded;
        loaded.result = ReadIniFile(path, kMaxFileSize, loaded.values, loaded.reason);
        // A profile others could read is closed up again.
        if (const QFileInfo info(path);
            loaded.result == ReadResult::Read && !info.isSymLink() && (info.permissions() & kOthers))
            QFile::setPermissions(path, kOwnerOnly);
        return loaded;
    };
    // The settings folder may lie on a disk that does not answer (a
    // network share): the start goes on without it. A machine too busy to
    // run the door's worker makes a healthy disk look silent too, and then
    // nothing would be saved all run: a read called unanswered is asked
    // again once its disk answers again, for a while. The GUI thread
    // serves its events meanwhile; the program's end ends the wait.
    const auto giveUp = std::chrono::steady_clock::now() + kStartReadWait;
    for (int tries = 0; tries < kStartReadTries; ++tries) {
        if (std::optional<Loaded> loaded = readOnce(path, read, giveUp))
            return loaded;
        if (CEventLoopWait::Ending() || !answersAgainBefore(path, giveUp))
            break;
    }
    return std::nullopt;
}

std::optional<CProfileStore::Loaded> CProfileStore::readOnce(const QString& path, const std::function<Loaded()>& read,
                                                             std::chrono::steady_clock::time_point giveUp)
{
    using Reply = std::optional<Loaded>;
    std::optional<QList<Reply>> replies = CEventLoopWait::Gather<Reply>(
        1,
        [&path, &read](qsizetype, CEventLoopWait::Give<Reply> give) {
            // Written by the look and read by its answer, on the same worker;
            // never read when the disk did not answer.
            const auto loaded = std::make_shared<Loaded>();
            CBoundedPathQuery::Submit(
                path, [loaded, read] { *loaded = read(); },
                [loaded, give = std::move(give)](bool answered) {
                    give(answered ? Reply(std::move(*loaded)) : std::nullopt);
                });
        },
        giveUp, CEventLoopWait::AtTheEnd::Ends);
    return replies ? std::move(replies->first()) : std::nullopt;
}

void CProfileStore::setAside(const QString& reason)
{
    m_base.clear();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".refused-") + stamp;
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".refused-%1-%2").arg(stamp).arg(n);
    // The name itself moves (a link stays a link): nothing it points to is touched.
    const QByteArray from = QFile::encodeName(m_path);
    if (::rename(from.constData(), QFile::encodeName(aside).constData()) == 0) {
        m_loadProblem = QStringLiteral("The settings file \"%1\" was not read: %2. It was set aside as \"%3\"; "
                                       "the default settings are used.")
                            .arg(m_path, reason, aside);
        return;
    }
    m_writable = false;
    m_notWritten = QStringLiteral("the file found at start was not read and could not be set aside");
    m_loadProblem = QStringLiteral("The settings file \"%1\" was not read: %2. It could not be set aside (%3), so "
                                   "the default settings are used and nothing is saved to it.")
                        .arg(m_path, reason, systemError(errno));
}

void CProfileStore::keepUnread(const QString& reason)
{
    // The file may be sound: it is neither moved nor written over.
    m_base.clear();
    m_writable = false;
    m_notWritten = QStringLiteral("the file found at start could not be read");
    m_loadProblem = QStringLiteral("The settings file \"%1\" could not be read: %2. It is left as it is; the default "
                                   "settings are used and nothing is saved to it this time.")
                        .arg(m_path, reason);
}

void CProfileStore::keepUnanswered()
{
    m_base.clear();
    m_writable = false;
    const QString disk = LocalFileName::Display(CBoundedPathQuery::PlaceOf(m_path));
    m_notWritten = QStringLiteral("the disk %1 did not answer at start").arg(disk);
    m_loadProblem = QStringLiteral("The settings file \"%1\" could not be read: the disk %2 does not answer. The "
                                   "default settings are used and nothing is saved to it this time.")
                        .arg(m_path, disk);
}

CProfileStore::ReadResult CProfileStore::ReadIniFile(const QString& path, qint64 maxSize,
                                                     QMap<QString, QVariant>& values, QString& reason, QByteArray* raw)
{
    QByteArray bytes;
    const ReadResult result = readBounded(path, maxSize, bytes, reason);
    if (result != ReadResult::Read)
        return result;
    if (valueLines(bytes) > kMaxValues) {
        reason = QStringLiteral("it holds more than %1 values").arg(kMaxValues);
        return ReadResult::Refused;
    }
    if (raw)
        *raw = bytes;
    // Lines that set no value are passed over, as the settings library
    // passes them over: what the file holds is kept.
    values.clear();
    IniFormat::Parse(bytes, values);
    return ReadResult::Read;
}

bool CProfileStore::FormatIniFile(const QMap<QString, QVariant>& values, QByteArray& text, QString& reason,
                                  const QString& fallbackFolder)
{
    if (formatIn(QString(), values, text, reason))
        return true;
    // A full or missing temporary folder: the text is made beside the file.
    return !fallbackFolder.isEmpty() && formatIn(fallbackFolder, values, text, reason);
}

QString CProfileStore::OrganisationName()
{
    return QStringLiteral("Dornwick Software");
}

QString CProfileStore::ApplicationName()
{
    return QStringLiteral("Velmora PDF Manager (Lite Edition)");
}

QString CProfileStore::DefaultFilePath()
{
    const QString config = realConfigFolder().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               : realConfigFolder();
    return config + QLatin1Char('/') + OrganisationName() + QLatin1Char('/') + ApplicationName()
           + QLatin1String(".conf");
}

bool CProfileStore::StandInForASilentConfigFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return false;
    // No window, nor event loop, exists yet: a plain wait, bounded as the
    // read at start is, should the door itself not answer in time.
    const std::optional<QList<CBoundedPathQuery::Kind>> kinds = CEventLoopWait::KindsOf(
        {config}, CEventLoopWait::AtTheEnd::GoesOn, std::chrono::steady_clock::now() + kStartReadWait);
    if (kinds && kinds->constFirst() != CBoundedPathQuery::Kind::NoAnswer)
        return false;
    auto standIn = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velmora-config-XXXXXX"));
    if (!standIn->isValid())
        return false;
    realConfigFolder() = config;
    userConfigHome() = {qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_HOME")};
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(standIn->path()));
    g_standInPath.store(::strdup(QFile::encodeName(standIn->path()).constData()));
    configStandIn() = std::move(standIn);
    return true;
}

void CProfileStore::RemoveConfigStandIn()
{
    std::free(g_standInPath.exchange(nullptr));
    configStandIn().reset();
}

void CProfileStore::RemoveConfigStandInAtForcedEnd()
{
    char* const path = g_standInPath.exchange(nullptr);
    if (path)
        ::nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    std::free(path);
}

QProcessEnvironment CProfileStore::ChildEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (realConfigFolder().isEmpty())
        return environment;
    const UserConfigHome& home = userConfigHome();
    if (home.set)
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFile::decodeName(home.value));
    else
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return environment;
}

CProfileStore& CProfileStore::Current()
{
    CProfileStore* store = g_current.load();
    return store ? *store : defaultStore();
}

void CProfileStore::SetCurrent(CProfileStore* store)
{
    g_current.store(store);
}

QString CProfileStore::FilePath() const
{
    return m_path;
}

QString CProfileStore::GroupPath(const QString& section)
{
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString CProfileStore::key(const QString& section, const QString& entry) const
{
    const QString group = GroupPath(section);
    return group.isEmpty() ? entry : group + QLatin1Char('/') + entry;
}

QVariant CProfileStore::valueOf(const QString& section, const QString& entry) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(key(section, entry));
}

int CProfileStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const
{
    const QVariant value = valueOf(section, entry);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool CProfileStore::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return writeValue(section, entry, QString::number(value));
}

QString CProfileStore::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue) const
{
    const QVariant value = valueOf(section, entry);
    return value.isValid() ? value.toString() : defaultValue;
}

bool CProfileStore::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return writeValue(section, entry, value);
}

bool CProfileStore::GetProfileBinary(const QString& section, const QString& entry, QByteArray& value) const
{
    const QVariant stored = valueOf(section, entry);
    value.clear();
    if (!stored.isValid())
        return false;
    value = stored.toByteArray();
    return true;
}

bool CProfileStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return writeValue(section, entry, value);
}

bool CProfileStore::writeValue(const QString& section, const QString& entry, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(key(section, entry), value);
    return true;
}

bool CProfileStore::HasEntry(const QString& section, const QString& entry) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key(section, entry));
}

void CProfileStore::RemoveEntry(const QString& section, const QString& entry)
{
    std::lock_guard lock(m_mutex);
    if (!entry.isEmpty()) {
        m_values.remove(key(section, entry));
        return;
    }
    const QString group = GroupPath(section);
    if (group.isEmpty()) {
        m_values.clear();
        return;
    }
    m_values.remove(group);
    const QString prefix = group + QLatin1Char('/');
    for (auto it = m_values.lowerBound(prefix); it != m_values.end() && it.key().startsWith(prefix);)
        it = m_values.erase(it);
}

QStringList CProfileStore::Entries(const QString& section) const
{
    QStringList keys;
    const QMap<QString, QVariant> below = ValuesBelow(section);
    for (auto it = below.cbegin(); it != below.cend(); ++it)
        if (!it.key().contains(QLatin1Char('/')))
            keys.append(it.key());
    return keys;
}

QStringList CProfileStore::Subsections(const QString& section) const
{
    QStringList groups;
    const QMap<QString, QVariant> below = ValuesBelow(section);
    for (auto it = below.cbegin(); it != below.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash > 0 && (groups.isEmpty() || groups.constLast() != it.key().left(slash)))
            groups.append(it.key().left(slash));
    }
    groups.removeDuplicates();
    return groups;
}

QMap<QString, QVariant> CProfileStore::ValuesBelow(const QString& section) const
{
    std::lock_guard lock(m_mutex);
    const QString group = GroupPath(section);
    if (group.isEmpty())
        return m_values;
    const QString prefix = group + QLatin1Char('/');
    QMap<QString, QVariant> values;
    for (auto it = m_values.lowerBound(prefix); it != m_values.cend() && it.key().startsWith(prefix); ++it)
        values.insert(it.key().mid(prefix.size()), it.value());
    return values;
}

void CProfileStore::ReplaceValuesBelow(const QString& section, const QMap<QString, QVariant>& values)
{
    RemoveEntry(section, QString());
    std::lock_guard lock(m_mutex);
    const QString group = GroupPath(section);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(group.isEmpty() ? it.key() : group + QLatin1Char('/') + it.key(), it.value());
}

void CProfileStore::DeclareHistory(const QString& section, const QString& prefix, int limit)
{
    const std::lock_guard lock(m_mutex);
    m_histories.limits.insert(key(section, prefix), limit);
}

bool CProfileStore::Flush()
{
    waitForBackgroundWrites();
    return flushNow();
}

bool CProfileStore::FlushAtEnd(EndWrite what)
{
    // On a thread of its own, which waits for the disk within the write's
    // own bound: the window's thread serves its events meanwhile, and never
    // writes itself.
    return CEventLoopWait::Run<bool>([this, what] {
        waitForBackgroundWrites();
        if (what == EndWrite::UntriedOnly) {
            const std::lock_guard lock(m_mutex);
            if (m_values == m_tried)
                return true;
        }
        return flushNow();
    });
}

void CProfileStore::FlushInBackground()
{
    const std::lock_guard lock(m_backgroundMutex);
    std::erase_if(m_background, [](const CBoundedCall::Running& write) { return write.Ended(); });
    if (std::optional<CBoundedCall::Running> write = CBoundedCall::Start([this] { flushNow(); }))
        m_background.push_back(std::move(*write));
    else
        flushNow(); // no thread to be had: written here
}

void CProfileStore::waitForBackgroundWrites() const
{
    std::vector<CBoundedCall::Running> writes;
    {
        const std::lock_guard lock(m_backgroundMutex);
        writes.swap(m_background);
    }
    for (const CBoundedCall::Running& write : writes)
        write.Wait();
}

bool CProfileStore::HasUnflushedChanges() const
{
    waitForBackgroundWrites();
    const std::lock_guard lock(m_mutex);
    return m_values != m_tried;
}

bool CProfileStore::flushNow()
{
    const std::lock_guard writing(m_writeMutex);
    Values values;
    Values base;
    Histories histories;
    {
        const std::lock_guard lock(m_mutex);
        m_tried = m_values;
        if (!m_writable) {
            m_writeError = m_notWritten;
            return false;
        }
        if (m_values == m_base)
            return true;
        values = m_values;
        base = m_base;
        histories = m_histories;
    }
    // The wait for another copy's lock holds no reader of the values up.
    QString reason;
    const std::optional<Values> written = writeThroughDoor(values, base, histories, reason);
    const std::lock_guard lock(m_mutex);
    if (!written) {
        m_writeError = reason;
        return false;
    }
    // What was set while the file was written is still to be written.
    m_values = withChanges(*written, values, m_values);
    m_base = *written;
    m_tried = *written;
    m_writeError.clear();
    return true;
}

std::optional<CProfileStore::Values> CProfileStore::writeThroughDoor(const Values& values, const Values& base,
                                                                     const Histories& histories, QString& reason) const
{
    // Where the file's folder leads, as far as looks found: a disk known
    // silent since the start is not written to again.
    const QString place = CBoundedPathQuery::PlaceOf(QFileInfo(m_path).absolutePath());
    const QString silent = QStringLiteral("the disk %1 does not answer").arg(LocalFileName::Display(place));
    if (CBoundedPathQuery::IsSilentPlace(place)) {
        reason = silent;
        return std::nullopt;
    }
    // Not one of the door's looks at the place: the wait for another
    // copy's lock is no sign of a disk that does not answer, and must not
    // hold the door's looks there meanwhile. The write is waited for
    // while it, or its disk, makes progress.
    struct Written {
        std::mutex mutex;
        std::optional<Values> values;
        QString reason;
    };
    const auto written = std::make_shared<Written>();
    const auto progress = std::make_shared<WriteProgress>();
    const std::optional<CBoundedCall::Running> running =
        CBoundedCall::Start([path = m_path, values, base, histories, lockGivenUp = m_lockGivenUp, written, progress] {
            QString why;
            std::optional<Values> merged = writeMerged(
                path, values, base, histories, *lockGivenUp, [progress] { progress->Beat(); }, why);
            {
                const std::lock_guard lock(written->mutex);
                written->values = std::move(merged);
                written->reason = why;
            }
            progress->End();
        });
    if (!running || !progress->WaitWhileAnswering(place, std::chrono::milliseconds(kSilentDiskMs), progress)) {
        reason = silent;
        return std::nullopt;
    }
    const std::lock_guard lock(written->mutex);
    reason = written->reason;
    return written->values;
}

std::optional<CProfileStore::Values> CProfileStore::writeMerged(const QString& path, const Values& values,
                                                                const Values& base, const Histories& histories,
                                                                std::atomic<bool>& lockGivenUp,
                                                                const std::function<void()>& beat, QString& reason)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("its folder cannot be made");
        return std::nullopt;
    }
    beat();
    // A copy that kept the lock past the whole wait once is stuck: the
    // lock is not waited for again this run, so no later save (the one at
    // close among them) waits a second time.
    std::optional<ProfileLock> fileLock;
    if (!lockGivenUp.load()) {
        fileLock.emplace(path, beat);
        if (fileLock->TimedOut())
            lockGivenUp.store(true);
    }
    beat();
    const Values merged = mergedWithFile(path, values, base, histories.limits, histories.loaded);
    beat();
    QByteArray text;
    if (!FormatIniFile(merged, text, reason, folder))
        return std::nullopt;
    beat();
    if (!CAtomicFileWriter::writeWhole(path, text, &reason, kOwnerOnly))
        return std::nullopt;
    return merged;
}

QString CProfileStore::LastWriteError() const
{
    std::lock_guard lock(m_mutex);
    return m_writeError;
}

QString CProfileStore::LoadProblem() const
{
    std::lock_guard lock(m_mutex);
    return m_loadProblem;
}

bool CProfileStore::IsKeptUnwritten() const
{
    std::lock_guard lock(m_mutex);
    return !m_writable;
}
