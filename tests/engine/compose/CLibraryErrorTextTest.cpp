/*
 * Checks the message shown for a failed library call: CLibraryErrorText picks a text by error
 * number, puts the output path into some of them, and falls back to the library's own message for
 * other numbers. That fallback is limited in bytes, and the text for 1012 has to match the one
 * CDestinationDocument gives.
 */
#include "engine/compose/CLibraryErrorText.h"

#include "engine/compose/CDestinationDocument.h"
#include "TempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

struct LibraryErrorCase {
    int number;
    QString expectedStart;
};

// GoogleTest finds this by its name and prints the error number for a failing row instead of a
// dump of the struct's bytes.
void PrintTo(const LibraryErrorCase& c, std::ostream* os)
{
    *os << c.number;
}

class LibraryErrorTextTest : public ::testing::TestWithParam<LibraryErrorCase>
{
};

TEST_P(LibraryErrorTextTest, TextFollowsTheErrorNumber)
{
    const QString text = CLibraryErrorText::Text(GetParam().number, "library says no", QStringLiteral("/x/a.pdf"));
    EXPECT_TRUE(text.startsWith(GetParam().expectedStart)) << text.toStdString();
}

// 1432 and 2152 share one text, while 1433, though next to 1432, has none of its own and shows the
// library's message.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LibraryErrorTextTest,
    ::testing::Values(LibraryErrorCase{1012, QStringLiteral("Creating destination PDF file failed.\n")},
                      LibraryErrorCase{1014,
                                       QStringLiteral("Couldn't write /x/a.pdf: its disk is full.\nEnsure your free")},
                      LibraryErrorCase{1432, QStringLiteral("Current PDF settings need PDF version 1.5 or above.")},
                      LibraryErrorCase{2152, QStringLiteral("Current PDF settings need PDF version 1.5 or above.")},
                      LibraryErrorCase{3204, QStringLiteral("Current PDF file: /x/a.pdf\nhas been protected")},
                      LibraryErrorCase{1433, QStringLiteral("library says no")}));

// Fault guarded: the library's 1012 and the destination check showed two
// texts that differed by a colon.
TEST(LibraryErrorText, CannotCreateIsTheDestinationDocumentsOwnText)
{
    TempDir dir;
    for (const QString& path : {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("no/a.pdf"))})
        EXPECT_EQ(CLibraryErrorText::Text(1012, "library says no", path), CDestinationDocument::CreateFailedText(path));
}

TEST(LibraryErrorText, LibraryMessageIsCutTo2047BytesOnACharacterBoundary)
{
    const QByteArray ascii(3000, 'a');
    EXPECT_EQ(CLibraryErrorText::Text(9000, ascii.constData(), QString()).size(), 2047);
    // 1023 'a' and then two-byte characters: byte 2047 falls inside one.
    const QByteArray mixed = QByteArray(1024, 'a') + QString(1500, QChar(0xE9)).toUtf8();
    // 1024 single bytes and 511 whole pairs make 2046 bytes, so the limit falls inside the 512th
    // pair. Half a pair would decode to the replacement character.
    const QString cut = CLibraryErrorText::Text(9000, mixed.constData(), QString());
    EXPECT_LE(cut.toUtf8().size(), 2047);
    EXPECT_FALSE(cut.contains(QChar::ReplacementCharacter));
}

} // namespace
