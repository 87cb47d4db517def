// What the session bus a desktop gives the program costs it: the time from
// the process's start to the main window's first paint, and from the close
// to the end of the process, with a healthy private bus, with no bus, with
// a bus that takes connections and never answers, and with a keyring that
// would ask the user to make a default keyring. Every run holds a stored
// password whose key only a keyring could give (the key file is gone), so
// the start looks for it there. Beside the program, the GUI thread's longest
// waits on the settings sheet in each state, in a process of the bench's
// own: reading the settings, opening the sheet, OK with a new password
// (which stores a key), saving the settings at close and to a project file.
// States run interleaved (one round runs each once, in a turning order);
// medians of the rounds, with the load average.
//
//   bus_start [rounds]     (default 5; the program is the build's velmora)

#include "controls/dialogs/CMessageBox.h"
#include "platform/CProfileStore.h"
#include "ScopedEnv.h"
#include "SessionServices.h"
#include "settings/CPasswordProtector.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "settings/CPDFSettingsProfile.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CPDFSettingsTable.h"
#include "settings/CSessionBusProbe.h"
#include "settings/CSettingsKeyStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kProfileName = "Dornwick Software/Velmora PDF Manager (Lite Edition).conf";

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double loadAverage()
{
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

// ---------------------------------------------------------------------------
// The moments on the sheet, in a process of their own (--moments): each
// is a call on the GUI thread, so its time is how long the window waits.

double timed(const std::function<void()>& call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return double(clock.nsecsElapsed()) / 1e6;
}

int runMoments(int argc, char** argv)
{
    CSessionBusProbe::Check();
    QApplication app(argc, argv);
    // A message would wait for a click: it is printed and answered.
    CMessageBox::SetResponderForTesting([](const MessageRequest& request) {
        std::fprintf(stderr, "bus_start: message: %s\n", request.text.toLocal8Bit().constData());
        return MessageReply{MessageResult::Ok, request.checked};
    });
    CPDFSettingsPropertySheet sheet;
    std::printf("read %.1f\n", timed([&] { sheet.LoadPDFSettings(); }));
    std::unique_ptr<CPDFSettingsSheetDialog> dialog;
    std::printf("open %.1f\n", timed([&] {
                    dialog = sheet.CreateSheetDialog(nullptr);
                    dialog->show();
                    dialog->SetActivePage(int(PDFSettingsPage::Security));
                    QApplication::processEvents();
                }));
    QWidget* page = sheet.GetPDFSecurityPropertyPage()->GetPageWindow();
    page->findChild<QComboBox*>(QStringLiteral("SecurityLevel"))->setCurrentIndex(4);
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
        if (box->text().startsWith(QStringLiteral("User Password")) && !box->isChecked())
            box->click();
    }
    for (const char* name : {"UserPassword", "UserPasswordConfirm", "OwnerPassword", "OwnerPasswordConfirm"})
        page->findChild<QLineEdit*>(QLatin1String(name))
            ->setText(QLatin1String(name).startsWith(QLatin1String("User")) ? QStringLiteral("Typed-4")
                                                                            : QStringLiteral("Typed-5"));
    std::printf("ok %.1f\n", timed([&] {
                    dialog->accept();
                    QApplication::processEvents();
                }));
    std::printf("close %.1f\n", timed([&] { sheet.SavePDFSettings(); }));
    const QString project = QDir::temp().filePath(QStringLiteral("moments.vmp"));
    std::printf("project %.1f\n", timed([&] { sheet.SaveSettingsToFile(project); }));
    QFile::remove(project);
    std::fflush(stdout);
    // A silent bus holds GLib's threads: the process ends without waiting.
    std::_Exit(0);
}

// ---------------------------------------------------------------------------
// The runs

struct Bus {
    const char* name;
    QByteArray address;
};

// A profile with AES and a stored user password under a key file that is
// then removed: only a keyring could still open it.
QByteArray storedProfile(const QString& home)
{
    const QString data = home + QStringLiteral("/data");
    QDir().mkpath(data);
    const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    const QString path = home + QStringLiteral("/profile.conf");
    {
        CPasswordProtector protector(CSettingsKeyStore::Places::FileOnly);
        CProfileStore store(path);
        PDFSettingsSnapshot values = CPDFSettingsTable::Defaults();
        values.Security.SecurityLevel = 4;
        values.Security.UserPasswordEnabled = 1;
        values.Security.OwnerPasswordEnabled = 1;
        values.Security.UserPassword = values.Security.UserPasswordConfirm = QStringLiteral("Stored-1");
        values.Security.OwnerPassword = values.Security.OwnerPasswordConfirm = QStringLiteral("Stored-2");
        CPDFSettingsProfile::Save(store, PDFSettingsPage::Security,
                                  CPDFSettingsTable::Section(PDFSettingsPage::Security),
                                  CPDFSettingsTable::Prefix(PDFSettingsPage::Security), &protector, values);
        store.Flush();
        QFile::remove(CSettingsKeyStore::KeyFilePath());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcessEnvironment runEnvironment(const TempDir& home, const QByteArray& profile, const QByteArray& bus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString config = home.makeDir(QStringLiteral("config"));
    const QString runtime = home.makeDir(QStringLiteral("runtime"));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(QFileInfo(config + QLatin1Char('/') + QLatin1String(kProfileName)).path());
    QFile out(config + QLatin1Char('/') + QLatin1String(kProfileName));
    if (out.open(QIODevice::WriteOnly))
        out.write(profile);
    out.close();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.makeDir(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), home.makeDir(QStringLiteral("tmp")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// One start and close of the program: the marks it prints, by stage, in
// milliseconds since its process started, and "process ended" measured
// here from the moment it was started.
std::map<QString, double> startAndClose(const QByteArray& profile, const QByteArray& bus)
{
    TempDir home;
    QProcessEnvironment env = runEnvironment(home, profile, bus);
    env.insert(QStringLiteral("VELMORA_START_TIMES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_QUIT_WHEN_PAINTED"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(VELMORA_PROGRAM), {});
    std::map<QString, double> marks;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        return marks;
    }
    marks[QStringLiteral("process ended")] = double(clock.nsecsElapsed()) / 1e6;
    // "velmora: start  1234.5 ms (  12.3 ms in main): stage"
    for (const QByteArray& line : program.readAllStandardError().split('\n')) {
        const int colon = line.indexOf("): ");
        if (!line.startsWith("velmora: start ") || colon < 0)
            continue;
        marks[QString::fromUtf8(line.mid(colon + 3))] = line.mid(15, line.indexOf(" ms") - 15).trimmed().toDouble();
    }
    return marks;
}

std::map<QString, double> moments(const char* self, const QByteArray& profile, const QByteArray& bus)
{
    TempDir home;
    QProcess child;
    child.setProcessEnvironment(runEnvironment(home, profile, bus));
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--moments")});
    std::map<QString, double> times;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return times;
    }
    std::fputs(child.readAllStandardError().constData(), stderr);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            times[QString::fromLatin1(parts.at(0))] = parts.at(1).toDouble();
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--moments")
        return runMoments(argc, argv);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TempDir scratch;
    const QByteArray profile = storedProfile(scratch.path());

    QProcess healthy;
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        healthy.setProcessEnvironment(env);
        healthy.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!healthy.waitForStarted() || !healthy.waitForReadyRead(10000)) {
            std::fprintf(stderr, "bus_start: dbus-daemon did not start\n");
            return 1;
        }
    }
    SilentBus silent;
    std::unique_ptr<PrivateKeyring> keyring;
    std::vector<Bus> buses = {
        {"healthy bus", healthy.readLine().trimmed()},
        {"no bus", "unix:path=/nonexistent/velmora-bench-bus"},
        {"silent bus", silent.address()},
    };
    if (!QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        keyring = std::make_unique<PrivateKeyring>(PrivateKeyring::Kind::NoDefaultKeyring);
        if (keyring->ready())
            buses.push_back({"prompting keyring", keyring->address()});
    }

    std::vector<std::map<QString, std::vector<double>>> runs(buses.size());
    double loadSum = 0;
    for (int round = 0; round < rounds; ++round) {
        loadSum += loadAverage();
        for (size_t k = 0; k < buses.size(); ++k) {
            const size_t b = (k + size_t(round)) % buses.size();
            const std::map<QString, double> marks = startAndClose(profile, buses[b].address);
            const auto at = [&](const QString& stage) {
                const auto found = marks.find(stage);
                return found == marks.end() ? -1.0 : found->second;
            };
            if (at(QStringLiteral("main window painted")) < 0) {
                std::fprintf(stderr, "bus_start: %s: no paint\n", buses[b].name);
                continue;
            }
            runs[b][QStringLiteral("to paint")].push_back(at(QStringLiteral("main window painted")));
            runs[b][QStringLiteral("main to paint")].push_back(at(QStringLiteral("main window painted"))
                                                               - at(QStringLiteral("main")));
            runs[b][QStringLiteral("close, loop")].push_back(at(QStringLiteral("event loop ended"))
                                                             - at(QStringLiteral("close asked")));
            runs[b][QStringLiteral("close, process")].push_back(at(QStringLiteral("process ended"))
                                                                - at(QStringLiteral("close asked")));
            for (const auto& [name, ms] : moments(argv[0], profile, buses[b].address))
                runs[b][QStringLiteral("sheet ") + name].push_back(ms);
        }
    }

    std::printf("bus_start: %d rounds, load average %.1f; medians in ms\n", rounds, loadSum / rounds);
    const QStringList columns = {
        QStringLiteral("to paint"),       QStringLiteral("main to paint"), QStringLiteral("close, loop"),
        QStringLiteral("close, process"), QStringLiteral("sheet read"),    QStringLiteral("sheet open"),
        QStringLiteral("sheet ok"),       QStringLiteral("sheet close"),   QStringLiteral("sheet project")};
    std::printf("%-18s", "state");
    for (const QString& column : columns)
        std::printf(" %14s", column.toLatin1().constData());
    std::printf("\n");
    for (size_t b = 0; b < buses.size(); ++b) {
        std::printf("%-18s", buses[b].name);
        for (const QString& column : columns)
            std::printf(" %14.1f", median(runs[b][column]));
        std::printf("\n");
    }
    std::printf("(to paint: from the process's start; main to paint: from main(); close: from the close to the end "
                "of the event loop and of the process; sheet: the GUI thread's time in each step)\n");
    healthy.terminate();
    healthy.waitForFinished(5000);
    return 0;
}
