
/*
 * Checks that a file name's bytes survive being held in a QString, even when they are not UTF-8. A
 * table and random strings go through Decode and back through Encode; then names travel as file
 * URLs, and finally they have to reach real files through system calls. The tests build such names
 * with Decode and give the system what Encode returns, so a lost byte shows as a file that is not
 * found. The last test covers the zero byte, which no file name can hold.
 */
#include "platform/LocalFileName.h"
#include "TempDir.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace {

struct NameCase {
    const char* name;
    QByteArray bytes;
    QString shown;
};

class LocalFileNameTest : public testing::TestWithParam<NameCase>
{
};

} // namespace

// Fault guarded: Qt's decoding turned every byte that is not UTF-8 into
// U+FFFD, so "a\xFF.pdf" and "a\xFE.pdf" read as the same name and neither
// could be opened again.
TEST_P(LocalFileNameTest, BytesRoundTripAndShowTheirEscapes)
{
    const NameCase& c = GetParam();
    const QString name = LocalFileName::Decode(c.bytes);
    EXPECT_EQ(LocalFileName::Encode(name), c.bytes);
    EXPECT_EQ(LocalFileName::Display(name), c.shown);
    // The expected answer is worked out from the row. An escape in the shown text means a raw
    // byte, except for control characters, which are escaped though they are valid UTF-8: "f\n\tg"
    // shows \x0A\x09 and holds no raw byte. Such a row is known by its line break, so a new row
    // with control characters needs one too.
    EXPECT_EQ(LocalFileName::HoldsRawBytes(name), c.shown.contains(QStringLiteral("\\x")) && !c.bytes.contains('\n'));
}

// The bad rows break UTF-8 in different ways: C3 lacks its second byte, C0 AF is a slash written
// too long, ED A0 80 is the surrogate D800, and F4 90 80 80 would be 110000 hex, past the last
// code point. Each byte of a bad sequence gets its own escape, and in the last row only the lone
// E9 does, not the valid character before it.
INSTANTIATE_TEST_SUITE_P(
    Names, LocalFileNameTest,
    testing::Values(NameCase{"Ascii", "photo 1.jpg", QStringLiteral("photo 1.jpg")},
                    NameCase{"Utf8", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x93\x84.pdf",
                             QStringLiteral("\u00e9t\u00e9 \u65e5 \U0001F4C4.pdf")},
                    NameCase{"Latin1Byte", "a\xff.pdf", QStringLiteral("a\\xFF.pdf")},
                    NameCase{"OtherLatin1Byte", "a\xfe.pdf", QStringLiteral("a\\xFE.pdf")},
                    NameCase{"CutSequence", "b\xc3.jpg", QStringLiteral("b\\xC3.jpg")},
                    NameCase{"OverlongSlash", "c\xc0\xaf", QStringLiteral("c\\xC0\\xAF")},
                    NameCase{"EncodedSurrogate", "d\xed\xa0\x80", QStringLiteral("d\\xED\\xA0\\x80")},
                    NameCase{"BeyondUnicode", "e\xf4\x90\x80\x80", QStringLiteral("e\\xF4\\x90\\x80\\x80")},
                    NameCase{"LineBreakAndTab", "f\n\tg", QStringLiteral("f\\x0A\\x09g")},
                    NameCase{"ValidThenInvalid", "\xc3\xa9\xe9", QStringLiteral("\u00e9\\xE9")}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(LocalFileNameRoundTrip, EveryByteStringComesBack)
{
    // The fixed seed gives the same strings on every run, so a failure can be repeated.
    std::mt19937 random(33);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 11, so the empty name is tried too. The bytes run from 1 to 255.
        QByteArray bytes(int(random() % 12), '\0');
        for (char& byte : bytes)
            byte = char(random() % 255 + 1);
        ASSERT_EQ(LocalFileName::Encode(LocalFileName::Decode(bytes)), bytes) << bytes.toHex().constData();
    }
    for (int byte = 1; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        EXPECT_EQ(LocalFileName::Encode(LocalFileName::Decode(one)), one);
        // From 0x80 up, no single byte is valid UTF-8; below that each is plain ASCII.
        EXPECT_EQ(LocalFileName::HoldsRawBytes(LocalFileName::Decode(one)), byte >= 0x80);
    }
}

TEST(LocalFileNameRoundTrip, FileUrlsCarryTheBytes)
{
    // Left bare in a URL, the percent sign would start an escape and the # would cut off the rest
    // of the path.
    for (const QByteArray& bytes :
         {QByteArray("/tmp/a b%.pdf"), QByteArray("/tmp/dir\xff/a\xfe#1.pdf"), QByteArray("/\xc3\xa9t\xc3\xa9")}) {
        const QString path = LocalFileName::Decode(bytes);
        const QByteArray url = LocalFileName::ToFileUrl(path);
        EXPECT_TRUE(url.startsWith("file:///"));
        EXPECT_EQ(LocalFileName::FromFileUrl(url), path) << url.constData();
    }
    // The host localhost means this machine, just as an empty one does. Another host or scheme
    // gives an empty path.
    EXPECT_EQ(LocalFileName::FromFileUrl("file://localhost/tmp/x%FF"), LocalFileName::Decode("/tmp/x\xff"));
    EXPECT_TRUE(LocalFileName::FromFileUrl("file://elsewhere/tmp/x").isEmpty());
    EXPECT_TRUE(LocalFileName::FromFileUrl("https://example.org/x").isEmpty());
}

TEST(LocalFileNameRoundTrip, StatAndCanonicalPathReachTheFile)
{
    TempDir dir;
    // Uses system calls because the names are out of Qt's reach. It is declared after dir, so it
    // runs before dir's destructor, also when an ASSERT leaves the test early. The file goes
    // first, as rmdir takes only an empty folder.
    const auto sweep = qScopeGuard([&] {
        ::unlink(LocalFileName::Encode(dir.path() + u'/' + LocalFileName::Decode("dir\xff/a\xfe.pdf")).constData());
        ::rmdir(LocalFileName::Encode(dir.path() + u'/' + LocalFileName::Decode("dir\xff")).constData());
    });
    const QString folder = dir.path() + u'/' + LocalFileName::Decode("dir\xff");
    ASSERT_EQ(::mkdir(LocalFileName::Encode(folder).constData(), 0700), 0);
    const QString file = folder + u'/' + LocalFileName::Decode("a\xfe.pdf");
    const int fd = ::open(LocalFileName::Encode(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);

    const LocalFileName::Status status = LocalFileName::Stat(file);
    EXPECT_TRUE(status.exists);
    EXPECT_TRUE(status.isFile);
    EXPECT_EQ(status.size, 5u);
    EXPECT_TRUE(LocalFileName::IsFolder(folder));
    // Differs from the real file in one raw byte; if both became U+FFFD, this name would seem to
    // exist.
    EXPECT_FALSE(LocalFileName::Exists(folder + u'/' + LocalFileName::Decode("a\xff.pdf")));
    // The path leaves the folder and enters it again. The temporary folder is made canonical on
    // the expected side as well, as it may itself lie behind a link.
    EXPECT_EQ(
        LocalFileName::CanonicalPath(folder + QStringLiteral("/../") + LocalFileName::Decode("dir\xff/a\xfe.pdf")),
        LocalFileName::CanonicalPath(dir.path()) + u'/' + LocalFileName::Decode("dir\xff/a\xfe.pdf"));
    // Qt's own classes cannot reach it: the reason for this helper.
    EXPECT_FALSE(QFile::exists(file));
}

// A name holding a zero byte names no file: the system would read the
// name only up to that byte.
// Fault guarded: "<folder>\0x" was taken for the existing folder, and a
// dropped "file:///<folder>%00x" reached it too.
TEST(LocalFileNameRoundTrip, AZeroByteNamesNoFileNotAShorterName)
{
    TempDir dir;
    const QString file = dir.writeFile(QStringLiteral("a.pdf"), "12345");
    // Cut at the zero byte, the first would name the folder and the second the file, and both
    // exist.
    for (const QString& named : {dir.path() + QChar(u'\0') + QStringLiteral("x"), file + QChar(u'\0')}) {
        EXPECT_FALSE(LocalFileName::Exists(named)) << LocalFileName::Display(named).toStdString();
        EXPECT_TRUE(LocalFileName::CanonicalPath(named).isEmpty()) << LocalFileName::Display(named).toStdString();
    }
    EXPECT_TRUE(LocalFileName::FromFileUrl(LocalFileName::ToFileUrl(dir.path()) + "%00x").isEmpty());
    // Without the zero the same way there and back works, so the empty result above is due to the
    // zero.
    EXPECT_EQ(LocalFileName::FromFileUrl(LocalFileName::ToFileUrl(file)), file);
}
