// Encrypted documents written as they grow: every level opens with its
// passwords in qpdf and poppler, refuses a wrong one, and declares exactly
// the encryption qpdf's own writer gives the same settings (the writer of a
// fast-web-view document, which still writes it whole at the close).

#include "pdflib/PdfLib.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestImages.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr const char* kAllWords = "noprint nomodify nocopy noannots noassemble noaccessible noforms nohiresprint";

struct Level {
    const char* compatibility;
    int V;
    int R;
    const char* streamMethod; // as qpdf names it ("" for RC4 without crypt filters)
};

struct Passwords {
    const char* name;
    const char* user;
    const char* owner;
    const char* permissions; // needs an owner password
};

const Level kLevels[] = {
    {"1.3", 1, 2, ""},
    {"1.4", 2, 3, ""},
    {"1.5", 4, 4, "RC4"},
    {"1.6", 4, 4, "AESv2"},
};

const Passwords kPasswords[] = {
    {"UserAndOwner", "user secret", "owner secret", kAllWords},
    {"UserAndOwnerAllowingAll", "user secret", "owner secret", ""},
    {"OwnerOnly", "", "owner secret", "noprint nocopy"},
    {"UserOnly", "only user", "", ""},
};

struct Case {
    Level level;
    Passwords passwords;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = std::string("Pdf") + info.param.level.compatibility + info.param.passwords.name;
    name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
    return name;
}

struct Inputs {
    QString jpeg;
    QString png;
};

Inputs makeInputs(const TempDir& dir)
{
    Inputs inputs{dir.filePath("photo.jpg"), dir.filePath("drawing.png")};
    EXPECT_TRUE(ImageFixtures::writeImage(inputs.jpeg, PdfTestImages::noise(300, 200, 3), "JPEG", 92));
    EXPECT_TRUE(ImageFixtures::writeImage(
        inputs.png, ImageFixtures::pattern(120, 80).convertToFormat(QImage::Format_RGB888), "PNG"));
    return inputs;
}

// A document with what an encrypted file must hide: text, document
// information beyond PDFDocEncoding, a link, a copied JPEG and a
// compressed PNG; `pages` pages of it.
void writeDocument(const QString& out, const Case& c, const Inputs& inputs, const char* options, int pages = 2)
{
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", c.level.compatibility);
    if (*c.passwords.user)
        PDF_set_parameter(p.get(), "userpassword", c.passwords.user);
    if (*c.passwords.owner)
        PDF_set_parameter(p.get(), "masterpassword", c.passwords.owner);
    if (*c.passwords.permissions)
        PDF_set_parameter(p.get(), "permissions", c.passwords.permissions);
    ASSERT_EQ(beginDocument(p.get(), out, options), 1);
    PDF_set_info(p.get(), "Title", "Κρυφό streamed title");
    const int font = PDF_load_font(p.get(), "Helvetica", 0, "host", "");
    for (int i = 0; i < pages; ++i) {
        const int image = PDF_load_image(p.get(), "auto", utf8(i % 2 ? inputs.png : inputs.jpeg).c_str(), 0, "");
        PDF_begin_page(p.get(), 400, 300);
        PDF_fit_image(p.get(), image, 20, 60, "boxsize {200 200} fitmethod meet");
        PDF_close_image(p.get(), image);
        PDF_setfont(p.get(), font, 14);
        PDF_fit_textline(p.get(), "Hidden words on page", 0, 20, 20, "");
        PDF_add_weblink(p.get(), 20, 20, 200, 40, "https://example.org/hidden");
        PDF_end_page(p.get());
    }
    PDF_close(p.get());
}

// The /Encrypt dictionary as qpdf shows it, without /O and /U (which
// depend on the document's /ID).
QString declaredEncryption(const QString& path, const QString& password)
{
    const QString pw = QStringLiteral("--password=") + password;
    const QString trailer = QString::fromUtf8(PdfCheck::run("qpdf", {pw, "--show-object=trailer", path}).out);
    const QRegularExpressionMatch ref = QRegularExpression(QStringLiteral("/Encrypt (\\d+) 0 R")).match(trailer);
    if (!ref.hasMatch())
        return QStringLiteral("no /Encrypt in the trailer: ") + trailer;
    QString dictionary =
        QString::fromUtf8(PdfCheck::run("qpdf", {pw, "--show-object=" + ref.captured(1), path}).out).trimmed();
    dictionary.remove(QRegularExpression(QStringLiteral("/[OU] <[0-9a-f]*>")));
    return dictionary;
}

// pdftotext's text of the file opened with `flag` ("-upw", "-opw") and
// `password`; empty when poppler refuses it.
QString popplerText(const QString& path, const char* flag, const QString& password)
{
    const auto result = PdfCheck::run("pdftotext", {flag, password, path, "-"});
    return result.ok() ? QString::fromUtf8(result.out) : QString();
}

class PdfEncryptedWriteTest : public ::testing::TestWithParam<Case>
{
};

// Rows print as their names.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.level.compatibility << ' ' << c.passwords.name;
}

} // namespace

TEST_P(PdfEncryptedWriteTest, OpensWithEachPasswordInQpdfAndPoppler)
{
    TempDir dir;
    const Case c = GetParam();
    const Inputs inputs = makeInputs(dir);
    const QString out = dir.filePath("streamed.pdf");
    writeDocument(out, c, inputs, "");
    const QString user = QString::fromUtf8(c.passwords.user);
    const QString owner = QString::fromUtf8(*c.passwords.owner ? c.passwords.owner : c.passwords.user);

    const PdfCheck::Encryption enc = PdfCheck::encryption(out, owner);
    ASSERT_TRUE(enc.encrypted);
    EXPECT_EQ(enc.R, c.level.R);
    EXPECT_EQ(enc.streamMethod.toStdString(), c.level.streamMethod);
    EXPECT_TRUE(declaredEncryption(out, owner).contains(QStringLiteral("/V %1").arg(c.level.V)));
    // Poppler opens it with the user password (or none).
    EXPECT_EQ(PdfCheck::info(out, user).value("PDF version").toStdString(), c.level.compatibility);

    QStringList passwords{owner};
    if (!user.isEmpty() && user != owner)
        passwords << user;
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, password)) << report.toStdString();
        const QString role = password == owner && *c.passwords.owner ? "owner" : "user";
        EXPECT_TRUE(PdfCheck::run("qpdf", {"--password=" + password, "--show-encryption", out})
                        .out.contains(("Supplied password is " + role + " password").toUtf8()));
        // Decrypted by qpdf: a plain file with the same text and pictures.
        const QString plain = dir.filePath("decrypted-" + role + ".pdf");
        ASSERT_TRUE(PdfCheck::run("qpdf", {"--password=" + password, "--decrypt", out, plain}).ok());
        EXPECT_FALSE(PdfCheck::encryption(plain).encrypted);
        EXPECT_TRUE(PdfCheck::qpdfCheck(plain, &report)) << report.toStdString();
        EXPECT_TRUE(PdfCheck::text(plain).contains("Hidden words on page"));
        EXPECT_EQ(PdfCheck::info(plain).value("Title"), QStringLiteral("Κρυφό streamed title"));
        const auto streams = PdfCheck::imageStreams(plain);
        ASSERT_EQ(streams.size(), 2);
        EXPECT_TRUE(streams[0] == readFileBytes(inputs.jpeg)) << "the JPEG's bytes as the file holds them";
        EXPECT_TRUE(PdfCheck::renderPage(plain, 2).pixelColor(60, 150) != Qt::white);
        EXPECT_TRUE(PdfCheck::run("qpdf", {"--show-object=trailer", plain}).ok());
    }

    // Poppler, with each password in its own role.
    EXPECT_TRUE(popplerText(out, "-opw", owner).contains("Hidden words on page"));
    if (!user.isEmpty()) {
        EXPECT_TRUE(popplerText(out, "-upw", user).contains("Hidden words on page"));
    }
    const auto info = PdfCheck::run("pdfinfo", {"-opw", owner, out});
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("Κρυφό streamed title"))) << info.out.constData();
    EXPECT_FALSE(PdfCheck::renderPage(out, 1, 72, user).isNull());

    // A wrong password is refused where a password is needed to open it.
    if (!user.isEmpty()) {
        EXPECT_FALSE(PdfCheck::run("qpdf", {"--password=wrong", "--check", out}).ok());
        EXPECT_FALSE(PdfCheck::run("qpdf", {"--check", out}).ok());
        EXPECT_TRUE(popplerText(out, "-upw", "wrong").isEmpty());
        EXPECT_TRUE(popplerText(out, "-opw", "wrong").isEmpty());
        EXPECT_EQ(PdfCheck::pageCount(out), -1);
    } else {
        EXPECT_EQ(PdfCheck::pageCount(out), 2) << "no user password: it opens without one";
    }
    // Nothing readable in the file's own bytes.
    const QByteArray bytes = readFileBytes(out);
    EXPECT_FALSE(bytes.contains("Hidden words") || bytes.contains("example.org") || bytes.contains("streamed title"));
}

// What a reader sees of the encryption (filter, V, R, key length, the
// permissions P, crypt filters) is what qpdf's own writer declares for the
// same settings.
TEST_P(PdfEncryptedWriteTest, DeclaresWhatQpdfsWriterDeclares)
{
    TempDir dir;
    const Case c = GetParam();
    const Inputs inputs = makeInputs(dir);
    const QString streamed = dir.filePath("streamed.pdf");
    const QString whole = dir.filePath("whole.pdf");
    writeDocument(streamed, c, inputs, "");
    writeDocument(whole, c, inputs, "linearize=true");
    const QString owner = QString::fromUtf8(*c.passwords.owner ? c.passwords.owner : c.passwords.user);
    ASSERT_TRUE(PdfCheck::run("qpdf", {"--password=" + owner, "--check-linearization", whole})
                    .out.contains("no linearization errors"));
    const QString declared = declaredEncryption(streamed, owner);
    EXPECT_TRUE(declared.contains("/Filter /Standard")) << declared.toStdString();
    EXPECT_EQ(declared.toStdString(), declaredEncryption(whole, owner).toStdString());
    const PdfCheck::Encryption a = PdfCheck::encryption(streamed, owner);
    const PdfCheck::Encryption b = PdfCheck::encryption(whole, owner);
    EXPECT_EQ(a.P, b.P);
    EXPECT_EQ(a.allowed, b.allowed);
    // The user sees the same rights as in the file qpdf wrote.
    const QString user = QString::fromUtf8(c.passwords.user);
    if (!user.isEmpty()) {
        EXPECT_EQ(PdfCheck::encryption(streamed, user).allowed, PdfCheck::encryption(whole, user).allowed);
    }
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Level& level : kLevels)
        for (const Passwords& passwords : kPasswords)
            cases.push_back({level, passwords});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LevelsAndPasswords, PdfEncryptedWriteTest, ::testing::ValuesIn(allCases()), caseName);

// Fault guarded: an encrypted document was written whole by PDF_close,
// every page held in memory until then and the close as long as the
// build. Its pages now reach the disk while it grows.
TEST(PdfEncryptedWriteTest, PagesReachTheDiskBeforeTheClose)
{
    TempDir dir;
    const Inputs inputs = makeInputs(dir);
    const QString out = dir.filePath("growing.pdf");
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", "1.6");
    PDF_set_parameter(p.get(), "userpassword", "user");
    PDF_set_parameter(p.get(), "masterpassword", "owner");
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    const long long before = procValue(QStringLiteral("/proc/self/io"), "wchar:");
    const int pages = 600;
    for (int i = 0; i < pages; ++i) {
        const int image = PDF_load_image(p.get(), "auto", utf8(inputs.jpeg).c_str(), 0, "");
        PDF_begin_page(p.get(), 300, 200);
        PDF_fit_image(p.get(), image, 0, 0, "adjustpage");
        PDF_close_image(p.get(), image);
        PDF_end_page(p.get());
    }
    const long long written = procValue(QStringLiteral("/proc/self/io"), "wchar:") - before;
    const long long imageBytes = readFileBytes(inputs.jpeg).size();
    EXPECT_GT(written, imageBytes * (pages - 300)) << "bytes written before the close";
    PDF_close(p.get());
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, "user")) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(out, "user"), pages);
}

// Copies of many files at once (the writer's threads copy several side by
// side; encrypted, each thread a block of each in turn): every image, read
// by poppler (decrypted), is its own file's bytes, in its page's place,
// whatever its size (within one piece of the copy or over several, whole
// blocks or not). Plain documents copy the same way once the first
// megabyte is written.
class PdfCopiesAsideTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(PdfCopiesAsideTest, ManyCopiesAtOnceEachKeepTheirOwnBytes)
{
    TempDir dir;
    QStringList files;
    qint64 imageBytes = 0;
    for (int i = 0; i < 20; ++i) {
        files << dir.filePath(QStringLiteral("scan%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        const int width = i % 5 == 4 ? 900 : 40 + 37 * i;
        ASSERT_TRUE(ImageFixtures::writeImage(files.last(), PdfTestImages::noise(width, 30 + 23 * i, quint32(i) + 1),
                                              "JPEG", 90));
        imageBytes += QFileInfo(files.last()).size();
    }
    ASSERT_GT(imageBytes, 2 << 20) << "most images are copied by the threads";
    const QString password = *GetParam() != 0 ? QStringLiteral("user") : QString();
    const QString out = dir.filePath(QStringLiteral("copies.pdf"));
    PdfPtr p = newPdf();
    setSecurityLevel(p.get(), GetParam());
    ASSERT_EQ(beginDocument(p.get(), out), 1);
    for (const QString& file : files) {
        const int image = PDF_load_image(p.get(), "auto", utf8(file).c_str(), 0, "");
        ASSERT_GE(image, 0);
        PDF_begin_page(p.get(), 300, 200);
        PDF_fit_image(p.get(), image, 0, 0, "adjustpage");
        PDF_close_image(p.get(), image);
        PDF_end_page(p.get());
    }
    PDF_close(p.get());

    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, password)) << report.toStdString();
    const QList<QByteArray> streams = PdfCheck::imageStreams(out, password);
    ASSERT_EQ(streams.size(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray source = readFileBytes(files[i]);
        EXPECT_TRUE(streams[i] == source) << "image " << i << " of " << source.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PdfCopiesAsideTest, ::testing::Values("1.4", "1.6", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return securityLevelName(info.param);
                         });
