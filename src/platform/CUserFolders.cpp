#include "platform/CUserFolders.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/ShellNamespace.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <utility>
#include <vector>

namespace {

enum class ReadState { NotRead, Reading, Read };

struct Shared {
    std::mutex mutex;
    ReadState state = ReadState::NotRead;
    CUserFolders::Table table;
    bool tableRead = false;
    std::vector<std::function<void()>> waiting;
};

// Never destroyed: a look may end on a door's thread while the process ends.
Shared& shared()
{
    static auto* instance = new Shared;
    return *instance;
}

CUserFolders::Table usualFolders()
{
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/Desktop"), home + QStringLiteral("/Documents"), false};
}

// The read ends: `read` false when no thread could be had, so that a later
// call reads again.
void finish(const CUserFolders::Table& table, bool read)
{
    std::vector<std::function<void()>> waiting;
    {
        Shared& s = shared();
        const std::lock_guard lock(s.mutex);
        s.table = table;
        s.tableRead = true;
        s.state = read ? ReadState::Read : ReadState::NotRead;
        waiting = std::exchange(s.waiting, {});
    }
    for (const std::function<void()>& then : waiting)
        then();
}

void lookAtDesktop(CUserFolders::Table table, bool read)
{
    const QString desktop = table.desktop;
    CBoundedPathQuery::SubmitKindOf(desktop, [table, read](CBoundedPathQuery::Kind kind) mutable {
        table.desktopStands = kind == CBoundedPathQuery::Kind::Folder;
        finish(table, read);
    });
}

void startRead()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString settings = config + QStringLiteral("/user-dirs.dirs");
    // Written by the look, read by its answer on the same worker; not read
    // when the place does not answer.
    const auto found = std::make_shared<CUserFolders::Table>();
    CBoundedPathQuery::Submit(
        settings,
        [found] {
            found->desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            found->documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        },
        [found, settings](bool answered) {
            // No answer from a place that answers: no thread could be had.
            const bool tried = answered || CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(settings));
            lookAtDesktop(answered ? *found : usualFolders(), tried);
        });
}

} // namespace

void CUserFolders::WhenRead(std::function<void()> then)
{
    std::function<void()> now;
    bool start = false;
    {
        Shared& s = shared();
        const std::lock_guard lock(s.mutex);
        if (s.state == ReadState::Read) {
            now = std::move(then);
        } else {
            s.waiting.push_back(std::move(then));
            start = std::exchange(s.state, ReadState::Reading) == ReadState::NotRead;
        }
    }
    if (now)
        now();
    if (start)
        startRead();
}

CUserFolders::Table CUserFolders::Known()
{
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    return s.tableRead ? s.table : usualFolders();
}

QString CUserFolders::DesktopFolder()
{
    const Table table = Known();
    return table.desktopStands ? table.desktop : ShellNamespace::HomePath();
}
