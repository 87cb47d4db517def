#include "BrowserFixture.h"

#include "browser/CFileClipboard.h"
#include "browser/CPasteJob.h"
#include "EventWait.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Under an X server (Xvfb) another program, xclip, reads the files we copied
// and hands us files it copied. Offscreen, the test starts Xvfb and runs
// itself again there.
TEST(ClipboardInterop, AnotherProgramReadsOurCopyAndWeReadItsFiles)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xclip (scripts/setup installs them)";
        // The server takes a display no other server holds, and says which
        // once it takes connections: a number of our own choosing could be
        // one another test's server holds at the same moment.
        QProcess server;
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(server.waitForStarted());
        QByteArray announced;
        ASSERT_TRUE(waitUntil([&] {
            announced += server.readAllStandardOutput();
            return announced.contains('\n') || server.state() == QProcess::NotRunning;
        }));
        bool isNumber = false;
        const int number = announced.trimmed().toInt(&isNumber);
        ASSERT_TRUE(isNumber) << "Xvfb said: " << announced.toStdString();
        const QString display = QStringLiteral(":%1").arg(number);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display);
        // The X keyboard library trips ASan's strict string checks inside Qt's
        // start-up under xcb, before any of our code runs.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardInterop.*"});
        EXPECT_TRUE(child.waitForFinished(kProgramHangMs));
        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        server.terminate();
        server.waitForFinished();
        return;
    }

    BrowserFixture fixture;
    const QString ours = fixture.filePath("three.pdf");
    CFileClipboard::Put({ours}, false);
    QProcess reader;
    reader.start("xclip", {"-o", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"});
    ASSERT_TRUE(waitUntil([&] { return reader.state() == QProcess::NotRunning; }));
    EXPECT_EQ(reader.readAllStandardOutput(), "copy\n" + QUrl::fromLocalFile(ours).toEncoded());
    reader.start("xclip", {"-o", "-selection", "clipboard", "-t", "text/uri-list"});
    ASSERT_TRUE(waitUntil([&] { return reader.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(reader.readAllStandardOutput().contains(QUrl::fromLocalFile(ours).toEncoded()));

    const QString theirs = fixture.filePath("photo.jpg");
    QProcess writer;
    writer.start("xclip", {"-i", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("copy\n" + QUrl::fromLocalFile(theirs).toEncoded());
    writer.closeWriteChannel();
    QStringList paths;
    bool cut = true;
    ASSERT_TRUE(waitUntil([&] { return CFileClipboard::Get(paths, cut) && paths == QStringList{theirs}; }));
    EXPECT_FALSE(cut);
    CPasteJob job(paths, fixture.filePath("sub"), false);
    bool done = false;
    QObject::connect(&job, &CPasteJob::finished, [&] { done = true; });
    job.Start();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(readFileBytes(fixture.filePath("sub/photo.jpg")), readFileBytes(theirs));
}

} // namespace
