#include "platform/CFileTypes.h"

#include "platform/CBoundedCall.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/XdgFolders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

// How long the program's end waits for the read to stop; it stops at its
// next file, and home's, on a disk that may not answer, is not waited for.
constexpr int kEndWaitMs = 2000;

} // namespace

struct CFileTypes::State {
    QStringList systemFolders;
    QStringList homeFolders;
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false}; // the program ends: the read ends soon

    std::mutex mutex;
    QObject* owner = nullptr; // none once the object is gone
    std::shared_ptr<const CFileTypeTable> system;
    std::vector<std::shared_ptr<const CFileTypeTable>> home; // by priority; none until read
    std::shared_ptr<const CFileTypeTable> table;

    // Puts what has been read together, home's folders first, and tells
    // the owner. Under the lock.
    void publish()
    {
        auto merged = std::make_shared<CFileTypeTable>();
        for (const auto& part : home) {
            if (part)
                merged->Append(*part);
        }
        merged->Append(*system);
        const bool replaced = table != nullptr;
        table = std::move(merged);
        if (owner) {
            QObject* const to = owner;
            // Queued: the event goes with the object if it is gone first.
            QMetaObject::invokeMethod(
                to, [to, replaced] { emit static_cast<CFileTypes*>(to)->arrived(replaced); }, Qt::QueuedConnection);
        }
    }

    static void read(const std::shared_ptr<State>& state, const QStringList& languages)
    {
        auto system = std::make_shared<CFileTypeTable>();
        for (const QString& folder : state->systemFolders)
            system->AddFolder(folder, languages, &state->stopping);
        {
            const std::lock_guard lock(state->mutex);
            state->system = std::move(system);
            state->home.resize(size_t(state->homeFolders.size()));
            state->publish();
        }
        for (qsizetype at = 0; at < state->homeFolders.size() && !state->stopping; ++at)
            readHome(state, at, languages);
    }

    // One of home's folders, read on the worker of the place it lies on;
    // one that does not answer is left out for good.
    static void readHome(const std::shared_ptr<State>& state, qsizetype at, const QStringList& languages)
    {
        const QString folder = state->homeFolders[at];
        auto part = std::make_shared<std::shared_ptr<CFileTypeTable>>();
        CBoundedPathQuery::Submit(
            folder,
            [state, folder, languages, part] {
                if (state->stopping || !QFileInfo(folder).isDir())
                    return;
                *part = std::make_shared<CFileTypeTable>();
                (*part)->AddFolder(folder, languages, &state->stopping);
            },
            [state, at, part](bool answered) {
                if (!answered || !*part)
                    return;
                const std::lock_guard lock(state->mutex);
                state->home[size_t(at)] = std::move(*part);
                state->publish();
            });
    }
};

CFileTypes::CFileTypes(const QStringList& systemFolders, const QStringList& homeFolders)
    : m_state(std::make_shared<State>())
{
    m_state->systemFolders = systemFolders;
    m_state->homeFolders = homeFolders;
    m_state->owner = this;
}

CFileTypes::~CFileTypes()
{
    m_state->stopping = true;
    const std::lock_guard lock(m_state->mutex);
    m_state->owner = nullptr;
}

CFileTypes& CFileTypes::Instance()
{
    static CFileTypes* const instance = [] {
        auto* types = new CFileTypes(SystemFolders(), HomeFolders());
        types->m_process = true;
        // Whoever asks first, its news go to the window's thread.
        if (QCoreApplication* application = QCoreApplication::instance())
            types->moveToThread(application->thread());
        return types;
    }();
    return *instance;
}

std::shared_ptr<const CFileTypeTable> CFileTypes::Table()
{
    CFileTypes& types = Instance();
    types.Start();
    return types.Current();
}

std::optional<CFileTypeTable::Type> CFileTypes::TypeOfFileName(const QString& fileName)
{
    const std::shared_ptr<const CFileTypeTable> table = Table();
    if (!table)
        return std::nullopt;
    return table->TypeOfFileName(fileName);
}

void CFileTypes::Start()
{
    if (m_state->started.exchange(true))
        return;
    const QStringList languages = CFileTypeTable::Languages();
    const std::optional<CBoundedCall::Running> running =
        CBoundedCall::Start([state = m_state, languages] { State::read(state, languages); });
    if (!running) {
        m_state->started = false; // no thread to be had: the next ask tries again
        return;
    }
    if (m_process && QCoreApplication::instance()) {
        // The read ends (at its next file, a local one) before the
        // program's end takes what it uses away.
        static std::optional<CBoundedCall::Running> reader;
        reader = running;
        qAddPostRoutine([] {
            Instance().m_state->stopping = true;
            reader->WaitWithin(kEndWaitMs);
        });
    }
}

std::shared_ptr<const CFileTypeTable> CFileTypes::Current() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->table;
}

namespace {

// The type folders outside (or in) home, by priority, as the environment
// names them; nothing is looked at. The user's own data folder counts as
// home's wherever it lies.
QStringList dataFolders(bool home)
{
    const QStringList data = XdgFolders::Data();
    QStringList folders;
    if (home)
        folders << data.first();
    for (qsizetype i = 1; i < data.size(); ++i) {
        if (XdgFolders::InHome(data[i]) == home)
            folders << data[i];
    }
    return XdgFolders::Under(folders, QStringLiteral("/mime"));
}

} // namespace

QStringList CFileTypes::SystemFolders()
{
    return dataFolders(false);
}

QStringList CFileTypes::HomeFolders()
{
    return dataFolders(true);
}
