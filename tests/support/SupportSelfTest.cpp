// The shared checks must read what they claim, or every later test lies.
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "RecordingFileSystem.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

// The two pages differ in size and text, so a checker that reads the wrong page, or the same page
// twice, fails here.
TEST(SupportSelfTest, PdfWrittenByQtReadsBackThroughQpdfAndPoppler)
{
    TempDir dir;
    const QString pdf = dir.filePath(QStringLiteral("in.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(pdf, {QSizeF(595, 842), QSizeF(300, 200)}, QStringLiteral("Hello")));
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));
    EXPECT_EQ(PdfCheck::pageCount(pdf), 2);
    const QList<QSizeF> sizes = PdfCheck::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2);
    // Index 1 is the second page, since the list counts from 0 while text() below is asked for
    // page 2 by its number. A tolerance of 1 absorbs rounding in the written page box.
    EXPECT_NEAR(sizes[1].width(), 300, 1);
    EXPECT_NEAR(sizes[1].height(), 200, 1);
    EXPECT_TRUE(PdfCheck::text(pdf, 2).contains(QStringLiteral("Hello 2")));
    const QImage page = PdfCheck::renderPage(pdf, 1, 36);
    // Reading a pixel of a null image is invalid, so a failed rendering has to end the test here.
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(qGray(page.pixel(2, 2)), 0); // the black corner mark
    EXPECT_FALSE(PdfCheck::encryption(pdf).encrypted);
    EXPECT_TRUE(PdfCheck::qpdfJson(pdf).isObject());
}

TEST(SupportSelfTest, EncryptedPdfShowsItsMethodAndNeedsItsPassword)
{
    TempDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString locked = dir.filePath(QStringLiteral("aes.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(plain, {QSizeF(200, 200)}));
    ASSERT_TRUE(ImageFixtures::encryptPdf(plain, locked, QStringLiteral("user"), QStringLiteral("owner"), 128, true));
    // The owner password opens the file here and the user password opens it further down, so both
    // are tried.
    const PdfCheck::Encryption enc = PdfCheck::encryption(locked, QStringLiteral("owner"));
    EXPECT_TRUE(enc.encrypted);
    // In the PDF standard security handler, 128-bit AES is revision 4 with the AESV2 method; RC4
    // would show another method name.
    EXPECT_EQ(enc.R, 4);
    EXPECT_EQ(enc.streamMethod, QStringLiteral("AESv2"));
    // Without a password the count is -1 rather than 0, so a locked file can't be taken for an
    // empty one.
    EXPECT_EQ(PdfCheck::pageCount(locked), -1);
    EXPECT_EQ(PdfCheck::pageCount(locked, QStringLiteral("user")), 1);
}

TEST(SupportSelfTest, MultiPageTiffHasItsPages)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    // Three pictures, the last of another size, must become three directories, as libtiff keeps
    // one directory for each page.
    ASSERT_TRUE(ImageFixtures::writeTiff(
        path, {ImageFixtures::pattern(40, 30, 1), ImageFixtures::pattern(40, 30, 2), ImageFixtures::pattern(20, 10, 3)},
        COMPRESSION_LZW));
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 3);
    TIFFClose(tif);
}

// The stalled mount answers a listing and a stat at once and holds a read
// until it is released; the reader then gets an error and goes on.
TEST(SupportSelfTest, StalledFileSystemListsItsFilesAndHoldsTheirReads)
{
    // Declared before the mount, so it is destroyed after it: the folder is unmounted before its
    // tree is removed.
    TempDir dir;
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")),
                              {QStringLiteral("held.vmp"), QStringLiteral("kmsg")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    // The expected names are in sorted order because the listing is sorted by name. Filtering on
    // files also needs each entry's type to be known.
    EXPECT_EQ(QDir(stalled.path()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("held.vmp"), QStringLiteral("kmsg")}));
    EXPECT_TRUE(QFileInfo(stalled.filePath(QStringLiteral("held.vmp"))).isFile());
    // Listing and stat must not count as opens, or the exact comparison at the end of the test
    // would fail.
    EXPECT_TRUE(stalled.opened().isEmpty());

    // Tells the outcomes apart: -2 is no answer yet, -3 a failed open, -1 a failed read, and 0 or
    // 1 the bytes read.
    std::atomic<qint64> got{-2};
    std::thread reader([&] {
        QFile file(stalled.filePath(QStringLiteral("kmsg")));
        char byte = 0;
        got = file.open(QIODevice::ReadOnly) ? file.read(&byte, 1) : -3;
    });
    ASSERT_TRUE(stalled.waitForHeldRead(kEventWaitMs));
    EXPECT_EQ(got, -2) << "the read was answered";
    // With a bound of 1 ms the held read ends in an input/output error, which QFile::read()
    // reports as -1, so got goes from -2 to -1. Without it join() would wait on a read that is
    // held for good.
    stalled.setReleaseAfter(1);
    reader.join();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(stalled.opened(), QStringList{QStringLiteral("kmsg")});
}

// The dead mount, made only in the namespace of the process that meets it,
// answers nothing, not even statfs, until told to answer; this process's
// own mount table never holds it.
TEST(SupportSelfTest, DeadFileSystemHoldsEvenStatfsInItsOwnNamespaceUntilItAnswers)
{
    TempDir dir;
    std::unique_ptr<StalledFileSystem> dead =
        StalledFileSystem::dead(dir.makeDir(QStringLiteral("dead")), {QStringLiteral("a.pdf")});
    // For a dead file system this only says that mounting is possible; the mount itself is made
    // when the process starts.
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    QProcess asking;
    dead->runPrivately(asking, true);
    // With -f, stat asks about the file system instead of the file, which is the statfs call under
    // test.
    asking.start(QStringLiteral("stat"), {QStringLiteral("-f"), dead->path()});
    ASSERT_TRUE(asking.waitForStarted());
    // A started process may not have reached its statfs yet, so the test polls until one of its
    // threads waits in the kernel.
    ASSERT_TRUE(pollUntil([&] { return StalledFileSystem::waitsOnFuse(asking.processId()); })) << "statfs was not held";
    // Read while the other process is still held, when the mount certainly exists, so its absence
    // here shows that the namespaces are apart.
    QFile ownTable(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(ownTable.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ownTable.readAll().contains(QFile::encodeName(dead->path())));
    dead->answerFromNow();
    ASSERT_TRUE(asking.waitForFinished(kEventWaitMs)) << asking.readAllStandardError().toStdString();
    EXPECT_EQ(asking.exitCode(), 0) << asking.readAllStandardError().toStdString();
}

// The recording mount passes files, folders and names through to its
// folder, and names the thread that waited for each request; a request
// held from one thread is answered once the holder is done, and a mount
// that stops answering holds every look until it answers again.
TEST(SupportSelfTest, RecordingFileSystemPassesThroughAndNamesTheAskingThread)
{
    TempDir dir;
    const QString backing = dir.makeDir(QStringLiteral("backing"));
    dir.writeFile(QStringLiteral("backing/a.txt"), "some text");
    RecordingFileSystem recording(dir.makeDir(QStringLiteral("mount")), backing);
    if (!recording.mounted())
        GTEST_SKIP() << recording.skipReason().toStdString();
    const QString mount = recording.path();
    qint64 worker = 0;
    QByteArray read;
    // The work runs on a thread of its own so that its requests carry another id than the test
    // thread's. The join right after it lets worker and read be plain variables.
    std::thread([&] {
        worker = ::gettid();
        QFile file(mount + QStringLiteral("/a.txt"));
        if (file.open(QIODevice::ReadOnly))
            read = file.readAll();
        QDir(mount).mkdir(QStringLiteral("made"));
        QFile made(mount + QStringLiteral("/made/b.txt"));
        if (made.open(QIODevice::WriteOnly))
            made.write("written");
        // QFile buffers the 7 bytes and close() flushes them. Closing before the rename makes the
        // write reach the mount while the file is still named b.txt.
        made.close();
        QFile::rename(mount + QStringLiteral("/made/b.txt"), mount + QStringLiteral("/made/c.txt"));
        // The result is dropped, as only the READDIR request it causes is looked for below.
        QDir(mount + QStringLiteral("/made")).entryList();
    }).join();
    EXPECT_EQ(read, "some text");
    // Read from the backing folder, not through the mount, to show that the changes really arrived
    // there.
    EXPECT_EQ(readFileBytes(backing + QStringLiteral("/made/c.txt")), "written");
    EXPECT_FALSE(QFileInfo::exists(backing + QStringLiteral("/made/b.txt")));
    QStringList seen;
    for (const RecordingFileSystem::Request& request : recording.waitedForBy(worker, 0))
        seen << RecordingFileSystem::describe(request);
    // The one argument fills both places in the RENAME2 line, and the paths are expected under the
    // mount, not under the backing folder.
    for (const QString& wanted :
         {QStringLiteral("LOOKUP %1/a.txt"), QStringLiteral("OPEN %1/a.txt"), QStringLiteral("READ %1/a.txt"),
          QStringLiteral("MKDIR %1/made"), QStringLiteral("CREATE %1/made/b.txt"),
          QStringLiteral("WRITE %1/made/b.txt"), QStringLiteral("RENAME2 %1/made/b.txt -> %1/made/c.txt"),
          QStringLiteral("READDIR %1/made")})
        EXPECT_TRUE(seen.contains(wanted.arg(mount))) << wanted.arg(mount).toStdString() << " not in\n"
                                                      << seen.join(u'\n').toStdString();
    // The test thread has looked only at the backing folder since the mount was made, so no
    // request may be put down to it.
    EXPECT_TRUE(recording.waitedForBy(::gettid(), 0).empty());

    // Held while the holder runs, answered after it.
    std::atomic<bool> holding{false};
    // Set by the test thread to let the callback return; until then the request stays unanswered.
    std::atomic<bool> release{false};
    std::atomic<bool> answered{false};
    // The thread registers the hold itself, because its kernel id is known only once it runs.
    std::thread asking([&] {
        recording.holdFrom(::gettid(), [&](const RecordingFileSystem::Request&) {
            holding = true;
            pollUntil([&] { return release.load(); });
            // The returned text is kept as the note of the held request, which is checked after
            // the join.
            return QStringLiteral("looked at");
        });
        worker = ::gettid();
        answered = QFileInfo(mount + QStringLiteral("/a.txt")).isFile();
    });
    ASSERT_TRUE(pollUntil([&] { return holding.load(); })) << "the request was not held";
    // Once holding is set the callback is running and waits for release, so the look can't have
    // finished.
    EXPECT_FALSE(answered);
    release = true;
    asking.join();
    EXPECT_TRUE(answered);
    // By now worker holds the id of the second thread, and the join makes it readable here.
    const auto held = recording.waitedForBy(worker, 0);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front().note, QStringLiteral("looked at"));

    // Not answering: a look waits until it answers again.
    recording.holdFrom(0, {});
    recording.setAnswering(false);
    // Taken before the looking thread starts, so a higher count means that its request has
    // arrived. Requests are thus counted on arrival, not when they are answered.
    const int mark = recording.count();
    std::atomic<bool> looked{false};
    std::thread looking([&] { looked = QFileInfo(mount + QStringLiteral("/made")).isDir(); });
    ASSERT_TRUE(pollUntil([&] { return recording.count() > mark; })) << "the look never came";
    EXPECT_FALSE(looked);
    // Has to come before the join, which would otherwise wait for a look that gets no answer.
    recording.setAnswering(true);
    looking.join();
    EXPECT_TRUE(looked);
}
