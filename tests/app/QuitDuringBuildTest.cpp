// The real program ended by SIGTERM in the middle of a build: it stops the
// build within moments, leaves no temporary file, and waits for no message
// box (a box would keep it running until the test gives up on it).

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Whether process `pid` holds a file open in `folder` that has no name yet
// (the destination being written).
bool writesInto(qint64 pid, const QString& folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.startsWith(folder + u'/') && !target.endsWith(QStringLiteral(".png")))
            return true;
    }
    return false;
}

} // namespace

TEST(QuitDuringBuildTest, SigtermMidBuildEndsTheProgramWithoutTemporaryFiles)
{
    ProgramRun run;
    TempDir photos;
    QStringList names;
    for (int k = 0; k < 6; ++k) {
        // Transparency makes the PDF layer decode and compress each image:
        // seconds of work for the whole list.
        QImage image = ImageFixtures::pattern(2600, 2600, k).convertToFormat(QImage::Format_ARGB32);
        image.setPixelColor(0, 0, QColor(1, 2, 3, 100));
        names.append(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(image.save(photos.filePath(names.last()), "PNG", 100));
    }
    QByteArray list = "<Current Folder>\r\n" + QFile::encodeName(photos.path())
                      + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\n";
    for (const QString& name : names)
        list += QFile::encodeName(name) + "\r\n";
    TempDir listDir;
    const QString listFile = listDir.writeFile(QStringLiteral("list.txt"), list);

    QProcess process;
    process.setProcessEnvironment(run.Environment());
    process.start(QStringLiteral(VELMORA_BINARY), {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), listFile});
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!writesInto(process.processId(), photos.path()) && process.state() == QProcess::Running
           && waited.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(process.state(), QProcess::Running) << "the build ended before it could be stopped";
    ASSERT_TRUE(writesInto(process.processId(), photos.path())) << "the build did not begin";

    process.terminate(); // SIGTERM
    const bool ended = process.waitForFinished(30000); // generous: the bound is a second or two
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the program kept running (waiting for a box?)";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);

    QStringList left = photos.fileNames();
    for (const QString& name : names)
        left.removeAll(name);
    // The pages placed before the cancel may have been written; nothing else.
    EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("Album.pdf")}) << left.join(u' ').toStdString();
    if (left.contains(QStringLiteral("Album.pdf"))) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(photos.filePath(QStringLiteral("Album.pdf")), &report)) << report.toStdString();
    }
    EXPECT_TRUE(QDir(run.DataHome()).entryList(QDir::Files).isEmpty());
}
