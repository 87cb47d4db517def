/*
 * Builds the folder of sample files that the browser tests work on, and the helpers around it. One
 * class fills a temporary folder when constructed; another redirects the shell namespace and
 * message boxes through global hooks and resets them when destroyed. The free functions run the
 * event loop until a condition holds, run a paste to its end, list a folder and check a finished
 * PDF.
 */
#include "BrowserFixture.h"

#include "browser/CFolderListingModel.h"
#include "controls/dialogs/CMessageBox.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "platform/ShellNamespace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

const QString& BrowserFixture::Title()
{
    static const QString title = QStringLiteral("Отчёт 報告");
    return title;
}

BrowserFixture::BrowserFixture()
{
    const QImage image = ImageFixtures::pattern(32, 24);
    ImageFixtures::writeImage(m_dir.filePath("photo.jpg"), image, "JPEG");
    // Two separate files only where the file system tells case apart; elsewhere the second write
    // lands on the first.
    ImageFixtures::writeImage(m_dir.filePath("a.JPG"), image, "JPEG");
    ImageFixtures::writeImage(m_dir.filePath("A.jpg"), image, "JPEG");
    ImageFixtures::writeImage(m_dir.filePath("picture.png"), image, "PNG");
    ImageFixtures::writeImage(m_dir.filePath("bitmap.bmp"), image, "BMP");
    ImageFixtures::writeImage(m_dir.filePath("anim.gif"), image, "GIF");
    ImageFixtures::writeTiff(m_dir.filePath("scan.tif"), {image}, 1);
    // The length is passed because the data starts with zero bytes; without it the array would end
    // at the first one and be empty.
    m_dir.writeFile("jpeg2000.jp2", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12));
    m_dir.writeFile("notes.txt", "notes");
    m_dir.writeFile("README", "no extension");

    {
        // The block ends the painter and then the writer, which completes the file before it is
        // encrypted into "locked.pdf" below.
        QPdfWriter writer(m_dir.filePath("three.pdf"));
        writer.setTitle(Title());
        QPainter painter(&writer);
        // The writer starts with a page open, so a new one is asked for only before the second and
        // third. The texts run from "Page 1" to "Page 3".
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
        }
    }
    ImageFixtures::encryptPdf(m_dir.filePath("three.pdf"), m_dir.filePath("locked.pdf"), "user", "owner", 256, true);
    m_dir.writeFile("garbage.pdf", "this is not a PDF file at all");
    m_dir.writeFile("unreadable.pdf", "%PDF-1.4 secret");
    // Permissions are taken away after the content is written. A process running as root can still
    // read the file.
    QFile::setPermissions(m_dir.filePath("unreadable.pdf"), QFileDevice::Permissions());

    m_dir.writeFile(".hidden.pdf", "dot file");
    m_dir.writeFile(".dotdir/inside.txt", "x");
    m_dir.writeFile("sub/nested/deep.txt", "x");
    m_dir.makeDir("Zeta folder");
    QFile::link(m_dir.filePath("photo.jpg"), m_dir.filePath("link-to-file.jpg"));
    QFile::link(m_dir.filePath("sub"), m_dir.filePath("link-to-folder"));
    QFile::link(m_dir.filePath("missing"), m_dir.filePath("dangling.pdf"));
    // The link points to itself, so resolving it never reaches a file.
    QFile::link(m_dir.filePath("loop"), m_dir.filePath("loop"));
}

BrowserSandbox::BrowserSandbox(const QString& folder)
{
    CFolderListingModel::ResetSortDirections();
    ShellNamespace::SetSandboxForTesting(folder);
    CMessageBox::SetResponderForTesting([this](const MessageRequest& request) {
        messages << request.text;
        MessageReply reply{MessageResult::Ok, false};
        // Answers are used up in order: with one queued, the first box gets it and the second gets
        // Ok.
        if (!answers.empty()) {
            reply.result = answers.front();
            answers.pop_front();
        }
        return reply;
    });
}

BrowserSandbox::~BrowserSandbox()
{
    // The responder holds a pointer to this object, so it must not outlive it. The volume source
    // is reset as well, for tests that set one.
    CMessageBox::SetResponderForTesting(nullptr);
    ShellNamespace::SetVolumeSourceForTesting(nullptr);
    ShellNamespace::SetSandboxForTesting(QString());
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

CPasteJob::Result paste(const QStringList& sources, const QString& folder, bool move)
{
    CPasteJob job(sources, folder, move);
    bool done = false;
    // Connected before the start, so that the signal cannot be missed however early it comes.
    QObject::connect(&job, &CPasteJob::finished, [&] { done = true; });
    job.Start();
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return job.GetResult();
}

QStringList everythingBelow(const QString& folder)
{
    QStringList names;
    // QDir::System makes dangling links show up. Links to folders are listed but not entered, as
    // following them is not asked for.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so sorting makes results comparable.
    names.sort();
    return names;
}

void expectBuiltFromSelection(const QString& pdf)
{
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    // One page for each of the two images and three from the PDF: 1 + 1 + 3 = 5.
    EXPECT_EQ(PdfCheck::pageCount(pdf), 5);
    const QList<PdfCheck::ImageEntry> images = PdfCheck::images(pdf);
    // An assertion that stops here, since the entries are indexed next.
    ASSERT_GE(images.size(), 2);
    EXPECT_EQ(images[0].page, 1);
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[1].page, 2);
    EXPECT_TRUE(PdfCheck::text(pdf, 5).contains("Page 3"));
}
