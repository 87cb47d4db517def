/*
 * Fills a temporary folder with the sample files the list tests read, and provides their waiting
 * helpers. WriteInfoPdf assembles a PDF in memory, noting the byte offset of each object as it is
 * appended, because the cross-reference table at the end must list them. It writes the file in one
 * go.
 */
#include "FileListFixture.h"

#include "UserInput.h"

#include "filelists/CFileListModel.h"

#include "ImageFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

FileListFixture::FileListFixture()
{
    ImageFixtures::writeImage(m_dir.filePath("wide.png"), ImageFixtures::pattern(300, 100, 1), "PNG");
    ImageFixtures::writeImage(m_dir.filePath("tall.jpg"), ImageFixtures::pattern(100, 300, 2), "JPEG");
    ImageFixtures::writeImage(m_dir.filePath("square.bmp"), ImageFixtures::pattern(150, 150, 3), "BMP");
    WriteInfoPdf(m_dir.filePath("info.pdf"), Title(), Keywords(), 2);
    WriteInfoPdf(m_dir.filePath("plain.pdf"), QString(), QString(), 3);
    // Made from plain.pdf, so the line above has to run first.
    ImageFixtures::encryptPdf(m_dir.filePath("plain.pdf"), m_dir.filePath("locked.pdf"), "user", "owner", 256, true);
    m_dir.writeFile("garbage.pdf", "this is not a PDF file at all");
    m_dir.writeFile(".hidden.png", "dot file");
    m_dir.writeFile("sub/inner.png", "inside a subfolder");
}

QString FileListFixture::Keywords()
{
    QString keywords;
    // Each word, such as "k007 ", is 5 characters long, so 120 rounds give exactly 600.
    for (int i = 0; keywords.size() < 600; ++i)
        keywords += QStringLiteral("k%1 ").arg(i, 3, 10, QLatin1Char('0'));
    return keywords.left(600);
}

QString FileListFixture::Title()
{
    return QStringLiteral("Quarterly figures");
}

bool FileListFixture::WriteInfoPdf(const QString& path, const QString& title, const QString& keywords, int pages)
{
    // A small PDF written by hand, so that the information dictionary holds exactly these texts.
    QByteArray body = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // The offset is stored before the object is appended, and the new count becomes its number.
    // Call order therefore fixes the numbers: catalog 1, page tree 2, information 3, pages from 4
    // on. The references written below depend on this order.
    auto object = [&](const QByteArray& text) {
        offsets << body.size();
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    QByteArray kids;
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(4 + page) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    // The texts go in unescaped, so they must be Latin-1 without backslashes or unbalanced
    // parentheses.
    object("<< /Title (" + title.toLatin1() + ") /Keywords (" + keywords.toLatin1() + ") >>");
    for (int page = 0; page < pages; ++page)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    const qsizetype xref = body.size();
    // The count includes the free entry 0: two pages make 5 objects and a count of 6. Each entry
    // must be exactly 20 bytes, hence the zero padding and the space before the newline.
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\n";
    body += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    // A short write counts as failure, just as a file that cannot be opened does.
    return file.open(QIODevice::WriteOnly) && file.write(body) == body.size();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return UserInput::waitFor(done, timeoutMs);
}

bool waitForRecords(const CFileListModel& model)
{
    // Waits on IsAdding rather than on a row count, so an add that yields no rows can end the wait
    // too.
    return waitFor([&] { return !model.IsAdding(); });
}
