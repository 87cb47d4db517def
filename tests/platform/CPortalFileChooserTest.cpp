/*
 * Runs CPortalFileChooser against a private bus, usually with a scripted portal on it, and checks
 * the outcome it reports, whether it says the request was taken, and what reached the portal. Each
 * test sets up its bus first, connects listen() to the chooser before Start, then waits until a
 * signal has filled in a Heard. One table covers the portal's possible answers; the tests after it
 * cover giving up while a dialog is open, and a bus that has no portal, does not exist or stays
 * silent.
 */
#include "platform/CPortalFileChooser.h"

#include "platform/LocalFileName.h"
#include "platform/PortalChooserFormat.h"

#include "FakePortal.h"
#include "SessionServices.h"
#include "UserInput.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the chooser said, waited for.
struct Heard {
    bool taken = false;
    bool finished = false;
    // Means something only once finished is true: the initial Chosen is also what a successful run
    // reports.
    CPortalFileChooser::Outcome outcome = CPortalFileChooser::Outcome::Chosen;
    QStringList paths;
};

// The lambdas keep a reference to heard and have no context object to disconnect them, so heard
// must outlive the chooser. The tests declare it first for that reason.
void listen(CPortalFileChooser& chooser, Heard& heard)
{
    QObject::connect(&chooser, &CPortalFileChooser::Taken, [&heard] { heard.taken = true; });
    QObject::connect(&chooser, &CPortalFileChooser::Finished,
                     [&heard](CPortalFileChooser::Outcome outcome, const QStringList& paths) {
                         heard.finished = true;
                         heard.outcome = outcome;
                         heard.paths = paths;
                     });
}

PortalChooserFormat::Request addFiles()
{
    PortalChooserFormat::Request request;
    request.multiple = true;
    request.parentWindow = QStringLiteral("x11:2a00003");
    request.title = QStringLiteral("Open");
    request.filters = PortalChooserFormat::FromNameFilters({QStringLiteral("PDF files (*.pdf)")});
    // The byte E9 on its own is not valid UTF-8, so this folder only arrives intact if the name
    // travels as raw bytes and not as text.
    request.currentFolder = LocalFileName::Decode("/srv/caf\xe9");
    return request;
}

PortalChooserFormat::Request chooseFolder()
{
    PortalChooserFormat::Request request;
    request.directory = true;
    request.title = QStringLiteral("Select folder");
    return request;
}

struct PortalCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    FakePortal::Behaviour behaviour;
    // The version the fake portal is set up with. It matters for folders: 2 is refused for a
    // folder, while 1 is enough for files.
    uint version;
    bool folder;
    CPortalFileChooser::Outcome outcome;
    // Independent of the outcome: a portal that answers before its reply gives Chosen with no
    // Taken signal.
    bool taken;
    bool asked; // whether the chooser was called
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const PortalCase& row, std::ostream* out)
{
    *out << row.name;
}

class CPortalFileChooserTest : public testing::TestWithParam<PortalCase>
{
};

TEST_P(CPortalFileChooserTest, ThePortalsAnswerDecidesWhoseDialogTheUserGets)
{
    const PortalCase& row = GetParam();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon";
    FakePortal portal(bus.address(), row.behaviour, row.version);
    ASSERT_TRUE(portal.ready());

    Heard heard;
    // Held by pointer so that the silent-portal row can destroy it while the portal is still there
    // to notice.
    auto chooser = std::make_unique<CPortalFileChooser>();
    listen(*chooser, heard);
    const PortalChooserFormat::Request request = row.folder ? chooseFolder() : addFiles();
    chooser->Start(bus.address(), request);
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; })) << "the chooser never finished";
    EXPECT_EQ(heard.outcome, row.outcome);
    EXPECT_EQ(heard.taken, row.taken);
    // An exact count: 0 shows that a portal too old for folders is turned down without being
    // asked, 1 that no request is sent twice.
    EXPECT_EQ(portal.calls, row.asked ? 1 : 0);
    if (row.outcome == CPortalFileChooser::Outcome::Chosen) {
        // The bytes of a name that is not UTF-8 are kept.
        EXPECT_EQ(heard.paths,
                  QStringList({QStringLiteral("/srv/scans/a b.pdf"), LocalFileName::Decode("/srv/scans/caf\xe9.jpg")}));
    }
    if (row.asked) {
        // What the portal got over the bus is the request, types and all.
        EXPECT_EQ(portal.method, QStringLiteral("OpenFile"));
        EXPECT_EQ(portal.parent, request.parentWindow);
        EXPECT_EQ(portal.title, request.title);
        // A missing option also reads as false here, so the chooser may leave out a flag that is
        // not set.
        EXPECT_EQ(portal.options.value(QStringLiteral("multiple")).toBool(), !row.folder);
        EXPECT_EQ(portal.options.value(QStringLiteral("directory")).toBool(), row.folder);
        if (!row.folder) {
            QList<PortalChooserFormat::Filter> filters;
            // A nested D-Bus array inside a variant map arrives still marshalled, so it has to be
            // streamed out before it can be compared.
            portal.options.value(QStringLiteral("filters")).value<QDBusArgument>() >> filters;
            EXPECT_EQ(filters, request.filters);
            // The path goes out with its closing zero byte: 9 bytes of name plus 1 makes 10. The
            // length is given because the constructor would otherwise stop at the zero.
            EXPECT_EQ(portal.options.value(QStringLiteral("current_folder")).toByteArray(),
                      QByteArray("/srv/caf\xe9\0", 10));
        }
    }
    // The portal's dialog goes when the chooser gives up: a silent portal
    // sees the asking connection leave the bus.
    if (row.behaviour == FakePortal::Behaviour::NeverReply) {
        chooser.reset();
        EXPECT_TRUE(UserInput::waitFor([&] { return portal.senderLeft; })) << "the asking connection stayed";
    }
}

using Behaviour = FakePortal::Behaviour;
using Outcome = CPortalFileChooser::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Answers, CPortalFileChooserTest,
    testing::Values(
        PortalCase{"Chosen", Behaviour::Choose, 3, false, Outcome::Chosen, true, true},
        PortalCase{"AnsweredBeforeItsReply", Behaviour::AnswerBeforeReply, 3, false, Outcome::Chosen, false, true},
        PortalCase{"FolderChosen", Behaviour::Choose, 3, true, Outcome::Chosen, true, true},
        PortalCase{"Cancelled", Behaviour::Cancel, 3, false, Outcome::Cancelled, true, true},
        PortalCase{"ChooserFailed", Behaviour::Fail, 3, false, Outcome::NoPortal, true, true},
        PortalCase{"CallRefused", Behaviour::ErrorReply, 3, false, Outcome::NoPortal, false, true},
        PortalCase{"TooOldForFolders", Behaviour::Choose, 2, true, Outcome::NoPortal, false, false},
        PortalCase{"OldEnoughForFiles", Behaviour::Choose, 1, false, Outcome::Chosen, true, true},
        PortalCase{"GoneBeforeTheAnswer", Behaviour::Vanish, 3, false, Outcome::NoPortal, true, true},
        PortalCase{"NeverTakesTheRequest", Behaviour::NeverReply, 3, false, Outcome::NoPortal, false, true}),
    [](const testing::TestParamInfo<PortalCase>& info) { return std::string(info.param.name); });

// Cancel (the program quits) and the chooser's end close the portal's dialog.
TEST(CPortalFileChooserCloseTest, GivingUpClosesTheOpenDialog)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "cancelled");
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon";
        FakePortal portal(bus.address(), FakePortal::Behaviour::StayOpen, 3);
        ASSERT_TRUE(portal.ready());
        Heard heard;
        auto chooser = std::make_unique<CPortalFileChooser>();
        listen(*chooser, heard);
        chooser->Start(bus.address(), addFiles());
        // The request must have been taken before giving up, or there would be no open dialog to
        // close.
        ASSERT_TRUE(UserInput::waitFor([&] { return heard.taken; })) << "never taken";
        if (destroyed)
            chooser.reset();
        else
            chooser->Cancel();
        EXPECT_TRUE(UserInput::waitFor([&] { return portal.request.closed; })) << "the dialog stayed open";
        // Giving up is silent: neither Cancel nor destruction reports an outcome, so a caller must
        // not wait for Finished afterwards.
        EXPECT_FALSE(heard.finished);
    }
}

TEST(CPortalFileChooserBusTest, NoPortalOnTheBusMeansNone)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon";
    Heard heard;
    CPortalFileChooser chooser;
    listen(chooser, heard);
    chooser.Start(bus.address(), addFiles());
    // A working bus that merely lacks a portal does not count as a refusal; the NoPortal outcome
    // comes through Finished.
    EXPECT_FALSE(chooser.RefusedWithin(kEventWaitMs));
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; }));
    EXPECT_EQ(heard.outcome, CPortalFileChooser::Outcome::NoPortal);
}

TEST(CPortalFileChooserBusTest, NoBusRefusesAtOnce)
{
    TempDir dir;
    // A socket path in a fresh temporary folder, where nothing listens, so connecting fails.
    const QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus")));
    Heard heard;
    CPortalFileChooser chooser;
    listen(chooser, heard);
    chooser.Start(address, addFiles());
    EXPECT_TRUE(chooser.RefusedWithin(kEventWaitMs));
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; }));
    EXPECT_EQ(heard.outcome, CPortalFileChooser::Outcome::NoPortal);
}

// A bus that takes the connection and never answers holds no one: the
// caller's loop runs on, the bound ends the wait, and a second question
// to that bus does not greet it again.
TEST(CPortalFileChooserBusTest, ASilentBusIsNoPortalAfterTheBound)
{
    SilentBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    Heard heard;
    CPortalFileChooser chooser;
    listen(chooser, heard);
    int ticks = 0;
    QTimer tick;
    // Counts only while the event loop turns, so a Start that blocked would hold the count back.
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    chooser.Start(bus.address(), addFiles());
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; }));
    EXPECT_EQ(heard.outcome, CPortalFileChooser::Outcome::NoPortal);
    // More than 1, because a single tick could come from a timer already due when a blocking call
    // returned.
    EXPECT_GT(ticks, 1) << "the caller's loop did not run while the bus was silent";

    Heard again;
    // A separate chooser, made while the first still exists: what was learned about the silent bus
    // has to be shared between choosers.
    CPortalFileChooser second;
    listen(second, again);
    second.Start(bus.address(), addFiles());
    EXPECT_TRUE(second.RefusedWithin(kEventWaitMs));
    ASSERT_TRUE(UserInput::waitFor([&] { return again.finished; }));
    EXPECT_EQ(again.outcome, CPortalFileChooser::Outcome::NoPortal);
    // Counted over both choosers: the one connection is the first's, so the second was refused
    // without connecting.
    EXPECT_EQ(bus.connections(), 1);
}

} // namespace
