// The shared checks must read what they claim, or every later test lies.
#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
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

TEST(SupportSelfTest, PdfWrittenByQtReadsBackThroughQpdfAndPoppler)
{
    TempDir dir;
    const QString pdf = dir.filePath(QStringLiteral("in.pdf"));
    ASSERT_TRUE(ImageFixtures::writePdf(pdf, {QSizeF(595, 842), QSizeF(300, 200)}, QStringLiteral("Hello")));
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf));
    EXPECT_EQ(PdfCheck::pageCount(pdf), 2);
    const QList<QSizeF> sizes = PdfCheck::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(sizes[1].width(), 300, 1);
    EXPECT_NEAR(sizes[1].height(), 200, 1);
    EXPECT_TRUE(PdfCheck::text(pdf, 2).contains(QStringLiteral("Hello 2")));
    const QImage page = PdfCheck::renderPage(pdf, 1, 36);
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
    const PdfCheck::Encryption enc = PdfCheck::encryption(locked, QStringLiteral("owner"));
    EXPECT_TRUE(enc.encrypted);
    EXPECT_EQ(enc.R, 4);
    EXPECT_EQ(enc.streamMethod, QStringLiteral("AESv2"));
    EXPECT_EQ(PdfCheck::pageCount(locked), -1);
    EXPECT_EQ(PdfCheck::pageCount(locked, QStringLiteral("user")), 1);
}

TEST(SupportSelfTest, MultiPageTiffHasItsPages)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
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
    TempDir dir;
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")),
                              {QStringLiteral("held.vmp"), QStringLiteral("kmsg")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    EXPECT_EQ(QDir(stalled.path()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("held.vmp"), QStringLiteral("kmsg")}));
    EXPECT_TRUE(QFileInfo(stalled.filePath(QStringLiteral("held.vmp"))).isFile());
    EXPECT_TRUE(stalled.opened().isEmpty());

    std::atomic<qint64> got{-2};
    std::thread reader([&] {
        QFile file(stalled.filePath(QStringLiteral("kmsg")));
        char byte = 0;
        got = file.open(QIODevice::ReadOnly) ? file.read(&byte, 1) : -3;
    });
    ASSERT_TRUE(stalled.waitForHeldRead(kEventWaitMs));
    EXPECT_EQ(got, -2) << "the read was answered";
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
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    QProcess asking;
    dead->runPrivately(asking, true);
    asking.start(QStringLiteral("stat"), {QStringLiteral("-f"), dead->path()});
    ASSERT_TRUE(asking.waitForStarted());
    ASSERT_TRUE(pollUntil([&] { return StalledFileSystem::waitsOnFuse(asking.processId()); })) << "statfs was not held";
    QFile ownTable(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(ownTable.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ownTable.readAll().contains(QFile::encodeName(dead->path())));
    dead->answerFromNow();
    ASSERT_TRUE(asking.waitForFinished(kEventWaitMs)) << asking.readAllStandardError().toStdString();
    EXPECT_EQ(asking.exitCode(), 0) << asking.readAllStandardError().toStdString();
}
