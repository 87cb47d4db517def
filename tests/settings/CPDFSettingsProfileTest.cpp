/*
 * Checks the table of stored settings and the loading and saving of a settings snapshot through a
 * temporary profile. The round trip saves a changed snapshot, reopens the profile, loads it again
 * and compares, then reads the ini text itself. Other tests first plant a damaged value or an
 * overlong font list in the store and check that loading gives the default or a shortened list.
 * Where a test walks the rows of the table, the row supplies the section, the value name and the
 * range, so a new row is covered without a change here.
 */
#include "settings/CPDFSettingsProfile.h"

#include "platform/CProfileStore.h"
#include "SettingsValues.h"
#include "TempProfile.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Runs a test under a locale that writes decimal commas.
class GermanLocale
{
public:
    // Changes the default locale of the whole process, so the object must be a named local that
    // lives to the end of the test; a temporary would switch back at once.
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Goes to the C locale, not to whatever was the default before, so these objects should not be
    // nested.
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(CPDFSettingsTableTest, EveryNameIsWrittenOnceAndEveryDefaultIsInRange)
{
    QSet<QString> names;
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        // Section and value name together form the key, so the same value name in two sections is
        // no clash. Two rows with one key would overwrite each other on saving.
        const QString name = CPDFSettingsTable::Section(row.page) + QLatin1Char('/')
                             + CPDFSettingsTable::ValueName(row, CPDFSettingsTable::Prefix(row.page));
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        // The accessors take a snapshot they could change, hence the cast. The shared defaults are
        // only read through them here and must not be written.
        auto& defaults = const_cast<PDFSettingsSnapshot&>(CPDFSettingsTable::Defaults());
        // An accessor is null for a row that holds another kind of value, so it has to be tested
        // before the call.
        if (row.integer) {
            EXPECT_TRUE(CPDFSettingsTable::IsInRange(row, *row.integer(defaults))) << row.name;
        }
        if (row.length) {
            EXPECT_TRUE(CPDFSettingsTable::IsInRange(row, *row.length(defaults))) << row.name;
        }
    }
    // The history sections of the header/footer and watermark pages are
    // not the pages' own.
    for (int i = 0; i < kPDFSettingsPageCount; ++i) {
        // Near twins of the pages' own sections, which are "PDFPageHeaderFooter" and
        // "WatermarkOptions". A page stored under one of these two would mix its values with the
        // history.
        EXPECT_NE(CPDFSettingsTable::Section(PDFSettingsPage(i)), QStringLiteral("Settings\\PDFPageHeader&Footer"));
        EXPECT_NE(CPDFSettingsTable::Section(PDFSettingsPage(i)), QStringLiteral("Settings\\Watermarks"));
    }
}

TEST(CPDFSettingsProfileTest, EveryValueOfEveryPageSurvivesARoundTripUnderAGermanLocale)
{
    // Declared first, so that saving and loading both run under the German locale.
    GermanLocale german;
    TempProfile profile;
    // A value lost on the way would come back as its default, which shows only if the saved one
    // was different.
    const PDFSettingsSnapshot changed = EveryValueChanged();
    SaveEveryPage(profile.store(), changed, nullptr);
    // Makes the load work from what reached the file and not from what the store still held after
    // saving.
    profile.reopen();
    ExpectSameStoredValues(changed, LoadEveryPage(profile.store(), nullptr), false);

    // The file keeps points, never the locale's comma, under the design's names.
    QFile file(profile.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ini = file.readAll();
    // The section's first part becomes the ini group and the rest moves into the key:
    // "Settings\PDFPageOptions" is written as [Settings] with keys that begin "PDFPageOptions\".
    EXPECT_TRUE(ini.startsWith("[Settings]\n")) << ini.constData();
    // The width 27.5 is stored with three decimals. The line breaks at both ends pin the whole
    // line, so "27,500" or a longer number would not match.
    EXPECT_TRUE(ini.contains("\nPDFPageOptions\\PDFPageOptions_PageSizeCustomWidth=27.500\n"));
    EXPECT_TRUE(ini.contains("\nGeneralSettings\\GeneralSettings_BuildMode=1\n"));
    // No line break at the end, so this asks only that the stored value begins with 1.
    EXPECT_TRUE(ini.contains("\nPDFPageHeaderFooter\\PDFPageHeaderFooter_TextPageFooterColor_B=1"));
    EXPECT_TRUE(ini.contains("\nFontEmbedding\\FontEmbedding_SelectedFontMruCount=3\n"));
    EXPECT_TRUE(ini.contains("\nTIFFOptions\\TIFFOptions_TIFFConvertModeOptions=0\n"));
}

TEST(CPDFSettingsProfileTest, AFreshProfileGivesTheLoadDefaults)
{
    TempProfile profile;
    const PDFSettingsSnapshot values = LoadEveryPage(profile.store(), nullptr);
    EXPECT_EQ(values.General.WhenDestinationPDFFileExistedOptions, 0);
    EXPECT_EQ(values.General.DestinationPDFFilePathOptions, 0);
    EXPECT_EQ(values.General.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame, 1);
    EXPECT_EQ(values.General.SkipUnsupportedFile, 1);
    EXPECT_EQ(values.PageOptions.PageSizeOptions, 0);
    EXPECT_EQ(values.PageOptions.PageSizeStandard_ComboIndex, 9); // Letter
    EXPECT_EQ(values.PageOptions.PageSizeUnits_ComboIndex, 2); // inches
    EXPECT_FLOAT_EQ(values.PageOptions.PageSizeCustomWidth, 2);
    EXPECT_FLOAT_EQ(values.PageOptions.PageSizeCustomHeight, 2);
    EXPECT_EQ(values.MultipageTIFF.TIFFConvertModeOptions, 1);
    EXPECT_EQ(values.MultipageTIFF.TIFFConvertRangeOptions, 1);
    EXPECT_EQ(values.MultipageTIFF.TIFFImageConvert_PageRange_ComboIndex, 1);
    EXPECT_EQ(values.ViewerOptions.PDFPageTransitionEffect_ComboIndex, 8); // "Replace"
    EXPECT_EQ(values.HeaderFooter.Header.FitMode, 1);
    EXPECT_EQ(values.HeaderFooter.Footer.ColorR, 0); // black
    EXPECT_EQ(values.Watermarks.TextWatermarkColor_R, 0);
    // The checks above pin chosen defaults as numbers; this one compares the loaded values with a
    // newly constructed snapshot, so the two sources of defaults cannot drift apart.
    ExpectSameStoredValues(PDFSettingsSnapshot(), values);
}

TEST(CPDFSettingsProfileTest, SavingWritesEveryKey)
{
    TempProfile profile;
    // Saves plain defaults, so a save that left out values equal to their default would fail here.
    SaveEveryPage(profile.store(), PDFSettingsSnapshot(), nullptr);
    for (const PDFSettingRow& row : CPDFSettingsTable::Rows()) {
        if (row.kind == PDFSettingKind::ProtectedText)
            continue; // written only with a key; see the password tests
        QString name = CPDFSettingsTable::ValueName(row, CPDFSettingsTable::Prefix(row.page));
        // A list is stored as a count and numbered entries. An empty list has no entries, so the
        // count is the key that must exist.
        if (row.kind == PDFSettingKind::NameList)
            name += QLatin1String("Count");
        EXPECT_TRUE(profile.store().HasEntry(CPDFSettingsTable::Section(row.page), name)) << name.toStdString();
    }
}

// One bad value planted in an otherwise empty profile, and the text that its field must read as
// after loading.
struct DamagedCase {
    const char* name;
    const char* section;
    const char* entry;
    // Held as raw text and written as a string, so that a number's entry can hold something that
    // is not a number.
    const char* stored;
    // Reads the loaded value as text to compare.
    QString (*read)(const PDFSettingsSnapshot&);
    const char* expected;
};

class DamagedValueTable : public ::testing::TestWithParam<DamagedCase>
{
};

// A bad value falls back to the default and is not moved to the nearest limit: 256 for a colour
// gives 0, not 255. A number with text after it keeps its leading part, so "7.250 in" loads as
// 7.25 and "7,250" as 7.
TEST_P(DamagedValueTable, ReadsAsTheLoadDefault)
{
    TempProfile profile;
    const DamagedCase& c = GetParam();
    profile.store().WriteProfileString(QLatin1String(c.section), QLatin1String(c.entry), QString::fromUtf8(c.stored));
    const PDFSettingsSnapshot values = LoadEveryPage(profile.store(), nullptr);
    // One side is a std::string, so the characters are compared and not two pointers.
    EXPECT_EQ(c.read(values).toStdString(), c.expected);
}

// Fault guarded: stored values reached the engine unchecked (a scaling
// factor of 0 gave " scale 0.00 dpi 0 " for every image).
INSTANTIATE_TEST_SUITE_P(
    Stored, DamagedValueTable,
    ::testing::Values(
        DamagedCase{"ScalingFactorZero", "Settings\\ImageLayout", "ImageLayout_ImageFitIntoPDFPage_ScalingFactors", "0",
                    [](const PDFSettingsSnapshot& s) {
                        // QString::number() writes whole values without decimals, so the expected
                        // text is "100" whether the field is an integer or a floating-point
                        // number.
                        return QString::number(s.ImageLayout.ImageFitIntoPDFPage_ScalingFactors);
                    },
                    "100"},
        DamagedCase{
            "UnitOutOfList", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeUnits_ComboIndex", "7",
            [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeUnits_ComboIndex); }, "2"},
        DamagedCase{"BuildModeNotANumber", "Settings\\GeneralSettings", "GeneralSettings_BuildMode", "x1",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.General.BuildMode); }, "0"},
        DamagedCase{"SecurityLevelNegative", "Settings\\PDFSecurity", "PDFSecurity_SecurityLevel", "-1",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.Security.SecurityLevel); }, "0"},
        DamagedCase{"ColourAboveAByte", "Settings\\WatermarkOptions", "WatermarkOptions_TextWatermarkColor_G", "256",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.Watermarks.TextWatermarkColor_G); },
                    "0"},
        DamagedCase{"WidthNotANumber", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeCustomWidth", "wide",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeCustomWidth); },
                    "2"},
        DamagedCase{"WidthNegative", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeCustomWidth", "-3.000",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeCustomWidth); },
                    "2"},
        DamagedCase{"WidthHuge", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeCustomWidth", "1e30",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeCustomWidth); },
                    "2"},
        DamagedCase{
            "WidthWithTrailingText", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeCustomWidth", "7.250 in",
            [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeCustomWidth); }, "7.25"},
        DamagedCase{"WidthWithAComma", "Settings\\PDFPageOptions", "PDFPageOptions_PageSizeCustomWidth", "7,250",
                    [](const PDFSettingsSnapshot& s) { return QString::number(s.PageOptions.PageSizeCustomWidth); },
                    "7"},
        DamagedCase{"TiffPageZero", "Settings\\TIFFOptions", "TIFFOptions_TIFFImageConvert_PageFrom_StartPage", "0",
                    [](const PDFSettingsSnapshot& s) {
                        // Pages count from one, so 0 is out of range and gives way to the first
                        // page.
                        return QString::number(s.MultipageTIFF.TIFFImageConvert_PageFrom_StartPage);
                    },
                    "1"},
        DamagedCase{"FontCountNegative", "Settings\\FontEmbedding", "FontEmbedding_SelectedFontMruCount", "-4",
                    [](const PDFSettingsSnapshot& s) { return s.FontOptions.SelectedFontMru.join(QLatin1Char('|')); },
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a list of names was read as far as the profile went, a
// million names if it held them. The list stops where a page can show it.
TEST(CPDFSettingsProfileTest, AFontListIsReadOnlyAsFarAsThePageShowsIt)
{
    TempProfile profile;
    const QString section = QStringLiteral("Settings\\FontEmbedding");
    const QString name = QStringLiteral("FontEmbedding_SelectedFontMru");
    // More entries than the limit, with a count that is true, so it must be the limit that ends
    // the list and not a missing entry.
    const int stored = CPDFSettingsProfile::kMaxNames + 500;
    profile.store().WriteProfileInt(section, name + QStringLiteral("Count"), stored);
    for (int i = 0; i < stored; ++i)
        profile.store().WriteProfileString(section, name + QString::number(i),
                                           i == 1 ? QString(CPDFSettingsProfile::kMaxNameLength + 1, u'F')
                                                  : QStringLiteral("Face %1").arg(i));
    const QStringList names = LoadEveryPage(profile.store(), nullptr).FontOptions.SelectedFontMru;
    // The overlong entry 1 is dropped but still uses up a place. If the limit were 10, entries 0
    // to 9 would be read, nine names kept, and the last would be "Face 9"; "Face 10" is not
    // fetched to fill the gap.
    ASSERT_EQ(names.size(), CPDFSettingsProfile::kMaxNames - 1);
    // The names after the dropped one move up, so index 1 now holds entry 2.
    EXPECT_EQ(names.at(1), QStringLiteral("Face 2"));
    EXPECT_EQ(names.last(), QStringLiteral("Face %1").arg(CPDFSettingsProfile::kMaxNames - 1));

    // Saved, the list is what was read, and no name after it stays behind.
    SaveEveryPage(profile.store(), LoadEveryPage(profile.store(), nullptr), nullptr);
    EXPECT_EQ(profile.store().GetProfileInt(section, name + QStringLiteral("Count"), 0), names.size());
    // The first index past the shortened list, which held a name before the save.
    EXPECT_FALSE(profile.store().HasEntry(section, name + QString::number(names.size())));
    // The last entry planted lies beyond what the load reads, so saving must clear entries further
    // on than the loaded list reaches.
    EXPECT_FALSE(profile.store().HasEntry(section, name + QString::number(stored - 1)));
}

// Fault guarded: a huge stored count made the load read on for ever.
TEST(CPDFSettingsProfileTest, AFontCountStopsAtTheNamesStored)
{
    TempProfile profile;
    const QString section = QStringLiteral("Settings\\FontEmbedding");
    // Fits an int, so the count itself is readable; what has to stop the loop is the first missing
    // entry.
    profile.store().WriteProfileInt(section, QStringLiteral("FontEmbedding_SelectedFontMruCount"), 2000000000);
    profile.store().WriteProfileString(section, QStringLiteral("FontEmbedding_SelectedFontMru0"), QStringLiteral("A"));
    profile.store().WriteProfileString(section, QStringLiteral("FontEmbedding_SelectedFontMru1"), QStringLiteral("B"));
    // Entry 2 is left out on purpose. The list ends at that gap, so A and B are loaded and D is
    // not, although the count covers it.
    profile.store().WriteProfileString(section, QStringLiteral("FontEmbedding_SelectedFontMru3"), QStringLiteral("D"));
    EXPECT_EQ(LoadEveryPage(profile.store(), nullptr).FontOptions.SelectedFontMru,
              QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}
