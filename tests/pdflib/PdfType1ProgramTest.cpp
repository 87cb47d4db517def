#include "pdflib/PdfType1Program_p.h"

#include "TempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace {

const QString kFont = QStringLiteral("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");

// What FreeType reads of a program: its PostScript name and which of
// `names` it holds; empty when it cannot read it.
struct Reading {
    QByteArray name;
    QList<bool> has;
    long glyphs = 0;
};

Reading readProgram(const QByteArray& program, const QList<QByteArray>& names)
{
    Reading reading;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return reading;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(program.constData()), FT_Long(program.size()), 0,
                           &face)
        == 0) {
        reading.name = FT_Get_Postscript_Name(face);
        reading.glyphs = face->num_glyphs;
        for (const QByteArray& name : names) {
            const FT_UInt glyph = FT_Get_Name_Index(face, name.constData());
            reading.has.append(glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return reading;
}

// A program cut down to two glyphs holds them, .notdef and nothing else,
// under its new name, and its parts' lengths add up.
TEST(PdfType1ProgramTest, SubsetHoldsOnlyTheNamedGlyphsUnderItsNewName)
{
    const QByteArray file = readFileBytes(kFont);
    if (file.isEmpty())
        GTEST_SKIP() << "no Type 1 face at " << kFont.toStdString();
    const std::optional<PdfType1Program> whole = PdfType1Program::fromFile(file);
    ASSERT_TRUE(whole);
    const std::optional<PdfType1Program> subset = whole->subset({"A", "Sigma"}, "ABCDEF+Cut");
    ASSERT_TRUE(subset);
    const std::array<qsizetype, 3> lengths = subset->lengths();
    EXPECT_EQ(lengths[0] + lengths[1] + lengths[2], subset->bytes().size());
    EXPECT_LT(subset->bytes().size(), whole->bytes().size() / 10);

    const Reading reading = readProgram(subset->bytes(), {"A", "Sigma", "B", "sigma"});
    EXPECT_EQ(reading.name, QByteArray("ABCDEF+Cut"));
    EXPECT_EQ(reading.glyphs, 3);
    EXPECT_EQ(reading.has, (QList<bool>{true, true, false, false}));
}

// Fault guarded: a program whose encrypted part is not laid out as
// expected must not be cut into something no reader takes; it is refused,
// and the caller embeds it whole.
TEST(PdfType1ProgramTest, ProgramNotLaidOutAsExpectedIsNotCut)
{
    const QByteArray file = readFileBytes(kFont);
    if (file.isEmpty())
        GTEST_SKIP() << "no Type 1 face at " << kFont.toStdString();
    const qsizetype eexec = file.indexOf("eexec") + 6;
    const qsizetype zeros = file.indexOf(QByteArray(64, '0'), eexec);
    const QList<std::pair<const char*, QByteArray>> cases{
        // The encrypted part ends amid the CharStrings.
        {"cut short", file.left(eexec + (zeros - eexec) / 2) + file.mid(zeros)},
        // The cleartext names no font.
        {"no FontName", QByteArray(file).replace("/FontName", "/FontNane")},
    };
    for (const auto& [what, program] : cases) {
        SCOPED_TRACE(what);
        const std::optional<PdfType1Program> whole = PdfType1Program::fromFile(program);
        ASSERT_TRUE(whole);
        EXPECT_FALSE(whole->subset({"A"}, "ABCDEF+Cut"));
    }
}

} // namespace
