#include "platform/CPortalFileChooser.h"

#include "platform/LocalFileName.h"
#include "platform/PortalChooserFormat.h"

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

const QStringList kChosenUris{QStringLiteral("file:///srv/scans/a%20b.pdf"),
                              QStringLiteral("file:///srv/scans/caf%E9.jpg")};

// The request object the fake portal makes: records a Close.
class FakeRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// A file chooser portal on a private bus, answering as it is told; it
// records what it was asked.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    enum class Behaviour {
        Choose, // replies, then answers with kChosenUris
        AnswerBeforeReply, // answers, then replies
        Cancel, // the user cancels
        Fail, // the chooser cannot be shown
        ErrorReply, // the call is refused
        NeverReply, // takes the call and says nothing
        Vanish, // replies, then leaves the bus
        StayOpen, // replies; the user has not answered yet
    };

    FakePortal(const QByteArray& address, Behaviour behaviour, uint version)
        : m_bus(QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-portal")))
        , m_behaviour(behaviour)
        , m_version(version)
    {
        PortalChooserFormat::RegisterTypes();
        m_ready = m_bus.registerObject(PortalChooserFormat::kPath, this,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
                  && m_bus.registerService(PortalChooserFormat::kService);
        m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                      SLOT(ownerChanged(QString, QString, QString)));
    }
    ~FakePortal() override
    {
        m_bus.unregisterService(PortalChooserFormat::kService);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    bool ready() const { return m_ready; }
    uint version() const { return m_version; }

    int calls = 0;
    QString method, parent, title;
    QVariantMap options;
    QString sender; // the asking connection
    bool senderLeft = false;
    FakeRequest request;

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& options)
    {
        return Take(QStringLiteral("OpenFile"), parentWindow, title, options);
    }
    QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title, const QVariantMap& options)
    {
        return Take(QStringLiteral("SaveFile"), parentWindow, title, options);
    }
    void ownerChanged(const QString& name, const QString& /*oldOwner*/, const QString& newOwner)
    {
        if (!sender.isEmpty() && name == sender && newOwner.isEmpty())
            senderLeft = true;
    }

private:
    QDBusObjectPath Take(const QString& called, const QString& parentWindow, const QString& titleText,
                         const QVariantMap& optionsGiven)
    {
        ++calls;
        method = called;
        parent = parentWindow;
        title = titleText;
        options = optionsGiven;
        sender = message().service();
        const QString handle =
            PortalChooserFormat::RequestPath(sender, optionsGiven.value(QStringLiteral("handle_token")).toString());
        m_bus.registerObject(handle, &request, QDBusConnection::ExportAllSlots);
        setDelayedReply(true);
        const QDBusMessage reply = message().createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        switch (m_behaviour) {
        case Behaviour::ErrorReply:
            m_bus.send(message().createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not here")));
            break;
        case Behaviour::NeverReply: m_held = message(); break;
        case Behaviour::AnswerBeforeReply:
            Answer(handle, 0);
            m_bus.send(reply);
            break;
        default:
            m_bus.send(reply);
            if (m_behaviour == Behaviour::Choose)
                Answer(handle, 0);
            else if (m_behaviour == Behaviour::Cancel)
                Answer(handle, 1);
            else if (m_behaviour == Behaviour::Fail)
                Answer(handle, 2);
            else if (m_behaviour == Behaviour::Vanish)
                QMetaObject::invokeMethod(
                    this, [this] { m_bus.unregisterService(PortalChooserFormat::kService); }, Qt::QueuedConnection);
        }
        return {};
    }
    void Answer(const QString& handle, uint response)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(handle, PortalChooserFormat::kRequestInterface, QStringLiteral("Response"));
        QVariantMap results;
        if (response == 0)
            results.insert(QStringLiteral("uris"), kChosenUris);
        signal << response << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    Behaviour m_behaviour;
    uint m_version;
    bool m_ready = false;
    QDBusMessage m_held;
};

// What the chooser said, waited for.
struct Heard {
    bool taken = false;
    bool finished = false;
    CPortalFileChooser::Outcome outcome = CPortalFileChooser::Outcome::Chosen;
    QStringList paths;
};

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
    const char* name;
    FakePortal::Behaviour behaviour;
    uint version;
    bool folder;
    CPortalFileChooser::Outcome outcome;
    bool taken;
    bool asked; // whether the chooser was called
};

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
    auto chooser = std::make_unique<CPortalFileChooser>();
    listen(*chooser, heard);
    const PortalChooserFormat::Request request = row.folder ? chooseFolder() : addFiles();
    chooser->Start(bus.address(), request);
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; })) << "the chooser never finished";
    EXPECT_EQ(heard.outcome, row.outcome);
    EXPECT_EQ(heard.taken, row.taken);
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
        EXPECT_EQ(portal.options.value(QStringLiteral("multiple")).toBool(), !row.folder);
        EXPECT_EQ(portal.options.value(QStringLiteral("directory")).toBool(), row.folder);
        if (!row.folder) {
            QList<PortalChooserFormat::Filter> filters;
            portal.options.value(QStringLiteral("filters")).value<QDBusArgument>() >> filters;
            EXPECT_EQ(filters, request.filters);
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
        ASSERT_TRUE(UserInput::waitFor([&] { return heard.taken; })) << "never taken";
        if (destroyed)
            chooser.reset();
        else
            chooser->Cancel();
        EXPECT_TRUE(UserInput::waitFor([&] { return portal.request.closed; })) << "the dialog stayed open";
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
    EXPECT_FALSE(chooser.RefusedWithin(kEventWaitMs));
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; }));
    EXPECT_EQ(heard.outcome, CPortalFileChooser::Outcome::NoPortal);
}

TEST(CPortalFileChooserBusTest, NoBusRefusesAtOnce)
{
    TempDir dir;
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
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    chooser.Start(bus.address(), addFiles());
    ASSERT_TRUE(UserInput::waitFor([&] { return heard.finished; }));
    EXPECT_EQ(heard.outcome, CPortalFileChooser::Outcome::NoPortal);
    EXPECT_GT(ticks, 1) << "the caller's loop did not run while the bus was silent";

    Heard again;
    CPortalFileChooser second;
    listen(second, again);
    second.Start(bus.address(), addFiles());
    EXPECT_TRUE(second.RefusedWithin(kEventWaitMs));
    ASSERT_TRUE(UserInput::waitFor([&] { return again.finished; }));
    EXPECT_EQ(again.outcome, CPortalFileChooser::Outcome::NoPortal);
    EXPECT_EQ(bus.connections(), 1);
}

} // namespace

#include "CPortalFileChooserTest.moc"
