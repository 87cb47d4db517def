// Add Files as a user on a Linux desktop meets it: the desktop's own file
// chooser (its portal and GTK backend, real, on a session bus of the
// journey's own), owned by the main window, a path typed into it with
// Ctrl+L and the row added; and, where no portal answers on the bus, the
// program's own dialog.

#include "app/frame/CMainFrame.h"
#include "app/lists/CDragDropFileListView.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "EventWait.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "ImageFixtures.h"
#include "MainWindowJourney.h"
#include "ScopedEnv.h"
#include "SessionServices.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTreeView>

#include <optional>

namespace {

const QString kPortal = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString kGtkPortal = QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk");

// The desktop's portal with its GTK backend on a bus of its own, on the
// test's X server; ended with the object. Where it cannot start, says why.
class DesktopPortal
{
public:
    DesktopPortal()
        : m_bus(environment(QByteArray()))
    {
        if (m_bus.address().isEmpty()) {
            m_unavailable = QStringLiteral("no dbus-daemon");
            return;
        }
        const QProcessEnvironment env = environment(m_bus.address());
        for (QProcess* process : {&m_backend, &m_frontend}) {
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::MergedChannels);
        }
        // The backend first: the portal asks it by name when a request comes.
        m_backend.start(kGtkPortal, {});
        if (!m_backend.waitForStarted() || !UserInput::waitFor([this] {
                return hasOwner(QStringLiteral("org.freedesktop.impl.portal.desktop.gtk"));
            })) {
            m_unavailable = QStringLiteral("the portal's GTK backend never came: ") + log();
            return;
        }
        m_frontend.start(kPortal, {QStringLiteral("--replace")});
        if (!m_frontend.waitForStarted() || !UserInput::waitFor([this] { return chooserVersion() >= 3; }))
            m_unavailable = QStringLiteral("the portal's file chooser never answered: ") + log();
    }
    ~DesktopPortal()
    {
        QDBusConnection::disconnectFromBus(kWatch);
        for (QProcess* process : {&m_frontend, &m_backend}) {
            process->terminate();
            if (!process->waitForFinished(kEventWaitMs))
                process->kill();
            process->waitForFinished(kEventWaitMs);
        }
    }
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    // Why the journey cannot run here ("" when it can).
    static QString missing()
    {
        for (const QString& program : {kPortal, kGtkPortal}) {
            if (!QFileInfo(program).isExecutable())
                return program + QStringLiteral(" is not installed");
        }
        return {};
    }
    QString unavailable() const { return m_unavailable; }
    QByteArray address() const { return m_bus.address(); }
    QString log() { return QString::fromLocal8Bit(m_frontend.readAll() + m_backend.readAll()); }

private:
    static inline const QString kWatch = QStringLiteral("journey-portal-watch");

    static QProcessEnvironment environment(const QByteArray& bus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!bus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        env.insert(QStringLiteral("GTK_USE_PORTAL"), QStringLiteral("0"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.remove(QStringLiteral("LD_PRELOAD"));
        env.remove(QStringLiteral("ASAN_OPTIONS"));
        return env;
    }
    QDBusConnection watch() const
    {
        return QDBusConnection::connectToBus(QString::fromLatin1(m_bus.address()), kWatch);
    }
    bool hasOwner(const QString& name) const
    {
        const QDBusConnection bus = watch();
        return bus.interface() && bus.interface()->isServiceRegistered(name).value();
    }
    // The version the portal's file chooser gives, 0 while it gives none.
    uint chooserVersion() const
    {
        QDBusConnection bus = watch();
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.portal.FileChooser") << QStringLiteral("version");
        const QDBusMessage reply = bus.call(get, QDBus::Block, kEventWaitMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    }

    PrivateBus m_bus;
    QProcess m_backend;
    QProcess m_frontend;
    QString m_unavailable;
};

class DesktopChooserJourney : public MainWindowJourney
{
protected:
    CFileListView* dragDropList() const { return window().GetDragDropFileListView()->List(); }

    // Under the window manager, the main window shown and active.
    void showUnderTheWindowManager()
    {
        m_windowManager.emplace();
        ASSERT_TRUE(m_windowManager->running());
        window().showNormal();
        window().setGeometry(10, 40, 1200, 800);
        ASSERT_TRUE(UserInput::waitFor([&] { return WindowManager::stacking().contains(window().winId()); }));
        ASSERT_TRUE(UserInput::activate(&window()));
    }

    // Ctrl+F in the drag-and-drop list, clicked first, opens Add Files.
    void pressAddFiles()
    {
        QTreeView* list = dragDropList()->ListCtrl();
        ASSERT_TRUE(UserInput::clickForReal(list->viewport(), QPoint(40, list->viewport()->height() - 10)));
        ASSERT_TRUE(UserInput::waitFor([&] { return list->hasFocus(); })) << "the list never took the focus";
        ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("ctrl+f")));
    }

    // Waits for the rows the list shows, each added whole.
    bool listShows(const QStringList& paths) const
    {
        CFileListModel* model = dragDropList()->Model();
        return UserInput::waitFor([&] {
            if (model->IsAdding() || model->rowCount() != paths.size())
                return false;
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->Item(row).FullPath != paths.at(row))
                    return false;
            }
            return true;
        });
    }

    // A window of another program that names `owner` as its owner.
    static quint64 foreignWindowOwnedBy(quint64 owner)
    {
        for (const quint64 id : WindowManager::stacking()) {
            if (QWidget::find(WId(id)) == nullptr && WindowManager::transientFor(id) == owner)
                return id;
        }
        return 0;
    }

private:
    std::optional<WindowManager> m_windowManager;
};

} // namespace

TEST_F(DesktopChooserJourney, AddFilesOpensTheDesktopsChooserOwnedByTheWindow)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    if (const QString reason = DesktopPortal::missing(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_NO_FATAL_FAILURE(showUnderTheWindowManager());
    DesktopPortal portal;
    if (!portal.unavailable().isEmpty())
        GTEST_SKIP() << portal.unavailable().toStdString();
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", portal.address());
    const QString photo = folder.filePath(QStringLiteral("Photos/harbour at dawn.png"));

    // The chooser is acted on while the window waits for it, inside the
    // loop that waits: a look every few milliseconds.
    const quint64 mainId = WindowManager::id(&window());
    quint64 chooser = 0;
    bool typed = false;
    bool ownDialog = false;
    bool gaveUp = false;
    QElapsedTimer waiting;
    waiting.start();
    QElapsedTimer retry;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // A hang ends: the window's wait is given up as a quit gives it up.
        if (!gaveUp && waiting.hasExpired(kEventWaitMs)) {
            gaveUp = true;
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            return;
        }
        // The program's own dialog is closed at once: the journey fails, and does not hang.
        if (auto* own = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget())) {
            ownDialog = true;
            own->reject();
            return;
        }
        if (typed) {
            // GTK may take the Return while it still completes the typed
            // name, and do nothing: a user presses it again.
            if (retry.hasExpired(2000) && WindowManager::activeWindow() == chooser) {
                UserInput::pressKeyForReal(QStringLiteral("Return"));
                retry.start();
            }
            return;
        }
        if ((chooser = foreignWindowOwnedBy(mainId)) == 0 || WindowManager::activeWindow() != chooser)
            return;
        typed = true;
        // Its location field, the path typed as a user would, and Open.
        UserInput::pressKeyForReal(QStringLiteral("ctrl+l"));
        UserInput::typeTextForReal(photo);
        UserInput::pressKeyForReal(QStringLiteral("Return"));
        retry.start();
    });
    look.start(50);
    ASSERT_NO_FATAL_FAILURE(pressAddFiles());
    ASSERT_TRUE(UserInput::waitFor([&] {
        return (typed && !QApplication::activeModalWidget()) || ownDialog || gaveUp;
    })) << "no desktop chooser owned by the main window: "
        << portal.log().toStdString();
    ASSERT_FALSE(ownDialog) << "the program's own dialog opened: " << portal.log().toStdString();
    ASSERT_FALSE(gaveUp) << "the desktop's chooser owned by the main window did not answer: "
                         << portal.log().toStdString();
    EXPECT_TRUE(listShows({photo})) << "the chosen file was not added";
    EXPECT_TRUE(UserInput::waitFor([&] { return !WindowManager::stacking().contains(chooser); }))
        << "the desktop's chooser stayed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A bus without a portal: the program's own dialog, at once.
TEST_F(DesktopChooserJourney, WithoutAPortalAddFilesOpensTheProgramsOwnDialog)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_NO_FATAL_FAILURE(showUnderTheWindowManager());
    PrivateBus emptyBus;
    ASSERT_FALSE(emptyBus.address().isEmpty()) << "no dbus-daemon";
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", emptyBus.address());
    const QString scan = folder.filePath(QStringLiteral("Photos/scan.pdf"));

    // The dialog is typed into while the window waits for it, inside the
    // loop that waits: a look every few milliseconds.
    bool typed = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CStallSafeFileDialog*>(QApplication::activeModalWidget());
        if (typed || !dialog || !dialog->isVisible() || !dialog->isActiveWindow())
            return;
        typed = true;
        UserInput::typeText(scan);
        UserInput::pressKey(Qt::Key_Return);
    });
    look.start(50);
    ASSERT_NO_FATAL_FAILURE(pressAddFiles());
    ASSERT_TRUE(UserInput::waitFor([&] { return typed; })) << "the program's own dialog did not open";
    EXPECT_TRUE(listShows({scan})) << "the chosen file was not added";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
