/*
 * Starts openbox on the X display and learns about windows by running command line tools and
 * reading the text they print. Queries go through run(), which gives an empty string when a tool
 * keeps failing; the parsers turn that into 0, an empty list, false or zero sizes, so a failed
 * query looks the same as an unset property. The queries are static and need no object, but each
 * blocks its caller while the tool runs. The constructor and destructor own the openbox process
 * and keep the count that managing() reads.
 */
#include "WindowManager.h"

#include "UserInput.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace {

// Runs an X tool; on a busy machine one now and then fails to start or
// to reach the server, so a failed run is tried again before it counts;
// what the last try said goes to the test's log.
QString run(const QString& program, const QStringList& arguments)
{
    // A tool that hangs is given 30 seconds on each try, so a call can block for a minute and a
    // half or more before it gives up.
    constexpr int kTries = 3;
    for (int tried = 1;; ++tried) {
        QProcess process;
        process.start(program, arguments);
        // waitForFinished() is also false when the program could not start; a crash and a nonzero
        // exit code count as failures too.
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        // Ends a tool that ran out of time, so that no running process is left when this QProcess
        // is destroyed before the next try.
        process.kill();
        process.waitForFinished(30000);
        if (tried < kTries)
            continue;
        qWarning("%s %s failed %d times (exit %d, %s): %s", qUtf8Printable(program),
                 qUtf8Printable(arguments.join(u' ')), tried, process.exitCode(), qUtf8Printable(process.errorString()),
                 process.readAllStandardError().trimmed().constData());
        return {};
    }
}

QString rootProperty(const QString& name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
}

// The window ids of an xprop line ("NAME(WINDOW): window id # 0x1, 0x2").
QList<quint64> windowIds(const QString& line)
{
    QList<quint64> ids;
    // Reading starts at the "#", so nothing in the property's name is taken for an id. A line
    // without "#", as for an unset property, gives an empty list. "_NET_ACTIVE_WINDOW(WINDOW):
    // window id # 0x1400007" gives the one id 20971527.
    const int hash = line.indexOf(u'#');
    if (hash < 0)
        return ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : hex.globalMatch(line.mid(hash)))
        ids.append(match.captured().toULongLong(nullptr, 16));
    return ids;
}

// The C at the end of titleLayout puts the close box at the right end of the title bar, where
// clickCloseBox() aims: change the two together.
const char* const kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <theme><titleLayout>NLIMC</titleLayout></theme>
  <mouse>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Close"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
    <context name="Titlebar"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
  </mouse>
</openbox_config>
)";

// Raised only once a constructor has seen its openbox take the screen, and lowered by that same
// object's destructor, so a failed start leaves it unchanged.
int g_managing = 0; // window managers of these tests managing the screen

} // namespace

WindowManager::WindowManager()
{
    // An early return here or below leaves the object usable but with running() false; callers
    // have to ask.
    if (!unavailable().isEmpty())
        return;
    const QString config = m_folder.filePath(QStringLiteral("rc.xml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) < 0)
        return;
    // QFile buffers what is written: closing it puts the configuration on disk before openbox
    // reads it.
    file.close();
    // Its check window on the root comes early in its start; a window mapped
    // between that and the end of the start is never managed. The start
    // command marks the end.
    const QString started = m_folder.filePath(QStringLiteral("started"));
    m_process.start(QStringLiteral("openbox"),
                    {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config,
                     QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(started)});
    if (!m_process.waitForStarted(30000))
        return;
    // The cheap tests come first, so xprop is run only once the process is up and the start
    // command has made its file. An openbox that exits early never passes.
    m_managing = UserInput::waitFor(
        [&] {
            return m_process.state() == QProcess::Running && QFile::exists(started)
                   && !windowIds(rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK"))).isEmpty();
        },
        kEventWaitMs);
    if (m_managing)
        ++g_managing;
}

WindowManager::~WindowManager()
{
    if (m_managing)
        --g_managing;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Openbox is asked to end first and killed only if it is still there after 30 seconds. Either
    // way it is waited for before m_process and then m_folder, which holds its configuration, are
    // destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString WindowManager::unavailable()
{
    // The platform name must be exactly "xcb". The tools are looked up only after that, and the
    // first one missing is the one named.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X server (the tests' xvfb runs)");
    for (const char* tool : {"openbox", "xprop", "xwininfo", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs %1 (scripts/setup installs it)").arg(QLatin1String(tool));
    }
    return {};
}

QString WindowManager::property(quint64 window, const QString& name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name});
}

quint64 WindowManager::id(const QWidget* window)
{
    // A widget has no window handle until its native window is made, and a plain child widget has
    // none; both give 0, which makeActive() takes as not ready yet.
    return window->windowHandle() ? window->windowHandle()->winId() : 0;
}

quint64 WindowManager::transientFor(quint64 window)
{
    const QList<quint64> ids = windowIds(property(window, QStringLiteral("WM_TRANSIENT_FOR")));
    return ids.isEmpty() ? 0 : ids.first();
}

QStringList WindowManager::netWmState(quint64 window)
{
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE, _NET_WM_STATE_FOCUSED"; no "=" when unset.
    const QString line = property(window, QStringLiteral("_NET_WM_STATE"));
    // A property that is set but empty has "=" with nothing after it, and gives an empty list just
    // as an unset one does.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return {};
    QStringList states;
    for (const QString& part : line.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) {
        if (const QString name = part.trimmed(); !name.isEmpty())
            states << name;
    }
    return states;
}

QList<quint64> WindowManager::stacking()
{
    return windowIds(rootProperty(QStringLiteral("_NET_CLIENT_LIST_STACKING")));
}

bool WindowManager::above(quint64 upper, quint64 lower)
{
    // Both places come from one reading, so a restack between two queries can't mix them up. With
    // the order {1, 2, 3}, above(3, 1) compares 2 with 0 and is true. A window not in the list has
    // place -1 and makes the answer false, so false alone does not prove that `lower` is on top.
    const QList<quint64> order = stacking();
    const qsizetype up = order.indexOf(upper);
    const qsizetype low = order.indexOf(lower);
    return up >= 0 && low >= 0 && up > low;
}

quint64 WindowManager::activeWindow()
{
    // When no window is active the property may hold the id 0x0, which gives 0 like a missing
    // property.
    const QList<quint64> ids = windowIds(rootProperty(QStringLiteral("_NET_ACTIVE_WINDOW")));
    return ids.isEmpty() ? 0 : ids.first();
}

bool WindowManager::managing()
{
    return g_managing > 0;
}

bool WindowManager::makeActive(QWidget* window)
{
    window->show();
    QElapsedTimer asked;
    return UserInput::waitFor([&] {
        // Read anew on each pass, since showing the window or changing its flags can give it
        // another X window.
        const quint64 wanted = id(window);
        if (wanted && activeWindow() == wanted && QGuiApplication::focusWindow() == window->windowHandle())
            return true;
        // Asked again now and then: a request made while the window manager
        // was still busy with an earlier change of focus can be overtaken.
        if (wanted && (!asked.isValid() || asked.elapsed() > 2000)) {
            // The result is not looked at: the next passes see whether the request worked. `asked`
            // is invalid at first, so the first request goes out at once and later ones more than
            // two seconds after the last returned.
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(wanted)});
            asked.start();
        }
        return false;
    });
}

QRect WindowManager::geometry(quint64 window)
{
    // xwininfo's absolute position is the client area's, frame or not.
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    // Takes the first number after a label, with its sign, as a window can lie partly off the
    // screen: "Absolute upper-left X:  -12" gives -12. A missing label gives 0, so a failed
    // xwininfo gives an empty rectangle.
    auto value = [&](const QString& name) {
        static const QRegularExpression number(QStringLiteral("-?[0-9]+"));
        const int at = info.indexOf(name);
        return at < 0 ? 0 : number.match(info, at + int(name.size())).captured().toInt();
    };
    return {value(QStringLiteral("Absolute upper-left X:")), value(QStringLiteral("Absolute upper-left Y:")),
            value(QStringLiteral("Width:")), value(QStringLiteral("Height:"))};
}

bool WindowManager::viewable(quint64 window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!info.contains(QStringLiteral("Map State: IsViewable")))
        return false;
    const QString wmState = property(window, QStringLiteral("WM_STATE"));
    return !netWmState(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))
           && !wmState.contains(QStringLiteral("Iconic"));
}

QMargins WindowManager::frameExtents(quint64 window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList parts = property(window, QStringLiteral("_NET_FRAME_EXTENTS")).section(u'=', 1).split(u',');
    // Without "=" the section is empty and splits into a single part, so an unset property gives
    // zero margins.
    if (parts.size() != 4)
        return {};
    // QMargins takes left, top, right, bottom, hence the order 0, 2, 1, 3: "1, 1, 20, 5" becomes
    // left 1, top 20, right 1, bottom 5.
    return {parts[0].trimmed().toInt(), parts[2].trimmed().toInt(), parts[1].trimmed().toInt(),
            parts[3].trimmed().toInt()};
}

bool WindowManager::clickAt(QPoint point)
{
    // Moving and clicking print nothing, and run() gives an empty string for a failure as well;
    // getmouselocation at the end makes a successful run print something.
    return !run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1"),
                 QStringLiteral("getmouselocation")})
                .isEmpty();
}

bool WindowManager::clickCloseBox(quint64 window)
{
    const QRect client = geometry(window);
    const QMargins frame = frameExtents(window);
    // Without a title bar, or when a query failed, there is no close box to aim at.
    if (client.isEmpty() || frame.top() <= 0)
        return false;
    // Ten pixels in from the frame's right edge, halfway up the title bar. A client at (100, 50),
    // 400 wide, has right() 499; with a frame of right 1 and top 20 the click goes to (490, 40).
    return clickAt(QPoint(client.right() + frame.right() - 10, client.top() - frame.top() / 2));
}
