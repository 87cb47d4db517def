/*
 * Holds IniFormat::Parse to what QSettings does, in both directions. Texts written by hand are
 * read by both and must give the same values; values written by QSettings must come back from
 * Parse as they went in. The table therefore states no expected values: they come from the Qt
 * library the test runs with. QSettings reads files while Parse takes bytes, which is why each
 * test needs a TempDir.
 */
#include "platform/IniFormat.h"

#include "TempDir.h"

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Keys are full paths, section first, as allKeys gives them: k=1 under [A] is "A/k".
struct SettingsRead {
    QMap<QString, QVariant> values;
    bool ok = false;
};

// What the toolkit's settings reader makes of the same bytes.
SettingsRead readBySettings(const TempDir& dir, const QByteArray& text)
{
    // The name differs from written.ini, so the round trip test can call this in the same folder
    // without touching its own file.
    const QString path = dir.writeFile(QStringLiteral("read.ini"), text);
    QSettings file(path, QSettings::IniFormat);
    SettingsRead read;
    for (const QString& key : file.allKeys())
        read.values.insert(key, file.value(key));
    // Asked after the values are read, so that it covers the whole reading.
    read.ok = file.status() == QSettings::NoError;
    return read;
}

// Lists the values for a failure message. QDebug prints a variant with its type, so the text "1"
// and the number 1 can be told apart.
QString describe(const QMap<QString, QVariant>& values)
{
    QString text;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QDebug(&text) << it.key() << it.value();
        text += u'\n';
    }
    return text;
}

struct IniTextCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    QByteArray text;
    // The library calls a text with a byte-order mark out of its format
    // (and reads it all the same); it is in ours.
    bool sameVerdict = true;
};

class IniFormatTextTest : public testing::TestWithParam<IniTextCase>
{
};

} // namespace

// Every text reads as the settings library reads it: the same values and
// the same verdict on whether it is in the format.
TEST_P(IniFormatTextTest, ReadsAsTheSettingsLibraryReads)
{
    TempDir dir;
    const SettingsRead expected = readBySettings(dir, GetParam().text);
    QMap<QString, QVariant> values;
    const bool ok = IniFormat::Parse(GetParam().text, values);
    // Where the verdicts differ, Parse has to accept the text whatever the library said; the
    // values must still be equal.
    EXPECT_EQ(ok, GetParam().sameVerdict ? expected.ok : true);
    EXPECT_EQ(values, expected.values) << "ours:\n"
                                       << describe(values).toStdString() << "the library's:\n"
                                       << describe(expected.values).toStdString();
}

// A backslash is doubled for C++, so \\x41 reaches the parser as \x41. In the first row
// GeneralSettings\GeneralSettings_BuildMode under [Settings] is the key
// Settings/GeneralSettings/GeneralSettings_BuildMode, and [Main%20Frame] is the section "Main
// Frame". [General] stands for the top level, while [%General] is a section really called General.
// Broken texts are here on purpose: the verdict on them has to match as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniFormatTextTest,
    testing::Values(
        IniTextCase{"Profile", "[Settings]\nGeneralSettings\\GeneralSettings_BuildMode=1\n"
                               "GeneralSettings\\GeneralSettings_DestinationPDFFileNameString=Album\n"
                               "[Main%20Frame]\nPosition_showCmd=1\n"},
        IniTextCase{"TopLevelAndGeneral", "a=1\n[General]\nb=2\n[%General]\nc=3\n[general]\nd=4\n"},
        IniTextCase{"KeyEscapes", "[S%E9ction%U0101]\nk%3Dx%25y=1\nk%2=2\nk%zz=3\nk%U12=4\n%U00e9%20a=5\n"},
        IniTextCase{"SpacesAroundKeysAndValues", "[ Sect ]\n  key one  =   value with  spaces   \n\tx\t=\t1\t\n"},
        IniTextCase{"QuotedValues", "a=\"  kept  \"\nb=\"x\" y \"z\"\nc=\"semi;colon\"\nd=\"equals=sign\"\n"
                                    "e=\"two\nlines\"\nf=\"open\n"},
        IniTextCase{"CEscapes", "a=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\nb=\\x41\\x263a\\101\\0\\7777\\xg\\q\n"
                                "c=tail\\x20\nd=end\\\ne=oct\\12\nf=x\\"},
        IniTextCase{"TrailingSpacesAfterEscapes", "a=x\\t  \nb=\"q\"  \nc=\\x20 \\x20  \n"},
        IniTextCase{"LineContinuations", "a=one\\\ntwo\nb=crlf\\\r\nnext\nc=cr\\\rnext\nd=lfcr\\\n\rnext\n"},
        IniTextCase{"Lists", "a=1, 2 ,3\nb=\"x, y\", z\nc=,\nd=a,\ne=@@at, plain\nf=@ByteArray(q), @Invalid()\n"
                             "g= \"  q \" , r \n"},
        IniTextCase{"Tagged", "a=@ByteArray(\\0\\x1\\xff)\nb=@String(@text)\nc=@Invalid()\nd=@@at\ne=@Rect(1 2 3 4)\n"
                              "f=@Size(5 6)\ng=@Point(7 8)\nh=@Rect(1 2)\ni=@Unknown(x)\nj=@ByteArray(open\n"
                              "k=@Size(1)\nl=@Point(1 2 3)\n"},
        IniTextCase{"Comments", "; first\n[A]\n;x=1\ny=2 ; after\nz=\"in ; quotes\"\n  ; indented\n#hash=3\n"},
        IniTextCase{"RepeatedKeysAndSections", "[A]\nk=1\n[B]\nk=2\n[A]\nk=3\nj=4\n"},
        IniTextCase{"ByteOrderMarkAndCrLf", "\xef\xbb\xbf[A]\r\nk=1\r\n\r\nl=2\r\n", false},
        IniTextCase{"Utf8AndBadBytes", "[\xc3\xa9]\n\xc3\xa9=\xe2\x82\xac\nbad=\xff\xfe x\n"},
        IniTextCase{"SectionWithoutClose", "[A\nk=1\n"}, IniTextCase{"LineWithoutEquals", "[A]\nnothing here\nk=1\n"},
        IniTextCase{"EscapedKeyPaths", "[A]\nb\\c\\d=1\n[A\\B]\nc=2\n"},
        IniTextCase{"EqualsInValue", "a==b=c\nb=x\"=\"y\n"}, IniTextCase{"EmptyText", ""},
        IniTextCase{"TextOnly", "precious"}, IniTextCase{"TextLineOnly", "precious\n"},
        IniTextCase{"TextBeforeSection", "precious\n[A]\nk=1\n"},
        IniTextCase{"TextInGeneral", "[General]\nprecious\n"}),
    [](const testing::TestParamInfo<IniTextCase>& info) { return std::string(info.param.name); });

// Fault guarded: values the library writes must read back as they were
// written, or a save and the next start would change the user's settings.
TEST(IniFormatTest, WhatTheSettingsLibraryWritesReadsBackWhole)
{
    QMap<QString, QVariant> written;
    QString everyCharacter;
    // Runs from 1 to 0x2FF, 767 characters: the control characters, the quote and the backslash,
    // Latin-1, and some that no longer fit in one byte.
    for (char16_t c = 1; c < 0x300; ++c)
        everyCharacter += QChar(c);
    QByteArray everyByte;
    // An int does the counting, as a counter of one byte would never reach 256. The zero byte is
    // included.
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    written.insert(QStringLiteral("Settings/GeneralSettings/GeneralSettings_BuildMode"), QStringLiteral("1"));
    written.insert(QStringLiteral("Settings/Text/Every"), everyCharacter);
    // Spaces at the ends survive only in quotes, since a bare value is trimmed.
    written.insert(QStringLiteral("Settings/Text/Spaces"), QStringLiteral("  both ends  "));
    written.insert(QStringLiteral("Settings/Text/Punctuation"), QStringLiteral("a,b;c=d\"e\\f[g]h#i"));
    // Looks like the tag for a byte array but is text, and must come back as text.
    written.insert(QStringLiteral("Settings/Text/At"), QStringLiteral("@ByteArray(not one)"));
    written.insert(QStringLiteral("Settings/Text/Empty"), QString());
    written.insert(QStringLiteral("Settings/Text/Wide"), QStringLiteral("Ελληνικά 日本語 \U0001F600"));
    written.insert(QStringLiteral("Settings/Binary/Every"), everyByte);
    written.insert(QStringLiteral("Settings/Binary/Empty"), QByteArray());
    written.insert(QStringLiteral("Settings/List/Strings"),
                   QStringList{QStringLiteral("a, b"), QStringLiteral(" c "), QStringLiteral("@d"), QString()});
    // The byte array makes this a list of mixed types, which must not come back as a list of
    // strings.
    written.insert(QStringLiteral("Settings/List/Mixed"), QVariantList{QStringLiteral("x"), QByteArray("\x01y", 2)});
    written.insert(QStringLiteral("Settings/Other/Rect"), QRect(-1, 2, 300, 400));
    written.insert(QStringLiteral("Settings/Other/Size"), QSize(5, 6));
    written.insert(QStringLiteral("Settings/Other/Point"), QPoint(-7, 8));
    written.insert(QStringLiteral("Settings/Other/Variant"), QVariant(3.25));
    // An equals sign left bare would end the key early, and the %25 is part of the name, so the
    // percent sign needs an escape itself.
    written.insert(QStringLiteral("Settings/Odd names/k=e;y [x] %25 \u00e9\u0101"), QStringLiteral("v"));
    // A group really called General must stay apart from the top level, which the file keeps under
    // [General].
    written.insert(QStringLiteral("General/InGeneral"), QStringLiteral("g"));
    written.insert(QStringLiteral("TopLevel"), QStringLiteral("t"));

    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("written.ini"));
    {
        // The scope ends before the file is read: the destructor is what makes sure the values are
        // on disk.
        QSettings file(path, QSettings::IniFormat);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            file.setValue(it.key(), it.value());
    }
    const QByteArray text = readFileBytes(path);
    QMap<QString, QVariant> values;
    ASSERT_TRUE(IniFormat::Parse(text, values));
    EXPECT_EQ(values, written) << "ours:\n" << describe(values).toStdString() << "text:\n" << text.toStdString();
    EXPECT_EQ(values, readBySettings(dir, text).values);
}
