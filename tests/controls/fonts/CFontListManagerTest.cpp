/*
 * Checks the font catalogue: which families it lists, which file and icon each name gets, how
 * names compare and sort, and how list boxes join recent lists. The fixture's tests read
 * FixedFontSet's configuration, so the expected names and files are constants. They share one
 * manager, so a test that adds items builds its own. The registration and global tests work on the
 * process-wide manager and its switches, which outlive a single test. The PDF test hands the
 * listed names on to the PDF layer and loads each one there.
 */
#include "controls/fonts/CFontListManager.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListBox.h"
#include "FixedFontSet.h"
#include "pdflib/PdfFontCatalog.h"
#include "pdflib/PdfLib.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace {

// Keeps the catalogue's index order, so comparing the result checks the sorting as well as the set
// of names.
QStringList namesOf(const CFontListManager& manager)
{
    QStringList names;
    for (int i = 0; i < manager.GetFontCount(); ++i)
        names.append(manager.GetFontAt(i)->GetFaceName());
    return names;
}

// The order counts, because whole lists are compared: D050000L precedes the DejaVu names since '0'
// (0x30) is below 'e' (0x65). A family added to the fixed set needs an entry here at its sorted
// place.
const QStringList kFixedFaces = {
    QStringLiteral("C059"),
    QStringLiteral("D050000L"),
    QStringLiteral("DejaVu Math TeX Gyre"),
    QStringLiteral("DejaVu Sans"),
    QStringLiteral("DejaVu Sans Condensed"),
    QStringLiteral("DejaVu Sans Light"),
    QStringLiteral("DejaVu Sans Mono"),
    QStringLiteral("DejaVu Serif"),
    QStringLiteral("DejaVu Serif Condensed"),
    QStringLiteral("Nimbus Mono PS"),
    QStringLiteral("Nimbus Roman"),
    QStringLiteral("Nimbus Sans"),
    QStringLiteral("Nimbus Sans Narrow"),
    QStringLiteral("P052"),
    QStringLiteral("Standard Symbols PS"),
    QStringLiteral("URW Bookman"),
    QStringLiteral("URW Gothic"),
    QStringLiteral("Z003"),
};

// Whether fontconfig, over the fixed set, finds an outline face of the
// family `name` in `file`: the lookup the PDF layer makes for a name.
bool fontconfigListsFile(const QString& name, const QString& file)
{
    // A configuration of its own, instead of fontconfig's current one, keeps fonts from other
    // folders out of the answer.
    FcConfig* config = FcConfigCreate();
    const QByteArray configPath = QFile::encodeName(FixedFontSet::configFile());
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configPath.constData()), FcTrue);
    FcConfigBuildFonts(config);
    const QByteArray family = name.toUtf8();
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family.constData(), nullptr);
    // FcFontList returns patterns with just the properties named here, so whatever the loop reads
    // must be in this set.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    bool found = false;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* path = nullptr;
        FcChar8* format = nullptr;
        // The strings belong to the pattern: they are not freed here and must be read before the
        // set is destroyed. If a property is absent the pointer stays null, which converts to an
        // empty string and matches no format.
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &path);
        FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format);
        const QString formatText = QString::fromUtf8(reinterpret_cast<const char*>(format));
        // Both conditions must hold for the same entry, since a family can be listed from a Type 1
        // file and an OpenType file, and the Type 1 one must not count.
        found = found
                || (QFile::decodeName(reinterpret_cast<const char*>(path)) == file
                    && (formatText == QLatin1String("TrueType") || formatText == QLatin1String("CFF")));
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// One catalogue serves the whole suite, built before its first test and deleted after its last.
// What a test changes in an item, such as its preview font, is still there for the next test.
class CFontListManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_manager = new CFontListManager(true, FixedFontSet::configFile()); }
    static void TearDownTestSuite() { delete s_manager; }

    static CFontListManager* s_manager;
};

CFontListManager* CFontListManagerTest::s_manager = nullptr;

} // namespace

TEST_F(CFontListManagerTest, ListsEachFamilyOnceByItsOwnFamilyNameSortedWithoutCase)
{
    EXPECT_EQ(namesOf(*s_manager), kFixedFaces);
}

TEST_F(CFontListManagerTest, ClassifiesTrueTypeAndPostScriptOutlines)
{
    const CFontItem* dejaVu = s_manager->FindFont(QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(dejaVu);
    EXPECT_EQ(dejaVu->GetTypeFlags(), quint32(CFontItem::TrueTypeType));
    EXPECT_EQ(dejaVu->GetIconIndex(), int(CFontItem::TrueTypeIcon));

    // Nimbus Sans is installed as OpenType and as Type 1: listed once, from the OpenType file.
    const CFontItem* nimbus = s_manager->FindFont(QStringLiteral("Nimbus Sans"));
    ASSERT_TRUE(nimbus);
    // The flags are compared whole: an OpenType file with PostScript outlines carries TrueTypeType
    // too, and the second flag is what turns its icon from TrueTypeIcon into OpenTypeIcon.
    EXPECT_EQ(nimbus->GetTypeFlags(), quint32(CFontItem::TrueTypeType | CFontItem::PostScriptOpenType));
    EXPECT_EQ(nimbus->GetIconIndex(), int(CFontItem::OpenTypeIcon));
    EXPECT_EQ(QFileInfo(nimbus->GetFilePath()).fileName(), QStringLiteral("NimbusSans-Regular.otf"));
}

TEST_F(CFontListManagerTest, EachNameStandsForTheRegularFaceOrTheNearestOne)
{
    EXPECT_EQ(QFileInfo(s_manager->FindFont(QStringLiteral("DejaVu Serif"))->GetFilePath()).fileName(),
              QStringLiteral("DejaVuSerif.ttf"));
    EXPECT_EQ(QFileInfo(s_manager->FindFont(QStringLiteral("DejaVu Sans Condensed"))->GetFilePath()).fileName(),
              QStringLiteral("DejaVuSansCondensed.ttf"));
    // From here on the names are represented by ExtraLight, Light and MediumItalic files, so a
    // lookup that accepted regular faces alone would lose these families.
    EXPECT_EQ(QFileInfo(s_manager->FindFont(QStringLiteral("DejaVu Sans Light"))->GetFilePath()).fileName(),
              QStringLiteral("DejaVuSans-ExtraLight.ttf"));
    EXPECT_EQ(QFileInfo(s_manager->FindFont(QStringLiteral("URW Bookman"))->GetFilePath()).fileName(),
              QStringLiteral("URWBookman-Light.otf"));
    EXPECT_EQ(QFileInfo(s_manager->FindFont(QStringLiteral("Z003"))->GetFilePath()).fileName(),
              QStringLiteral("Z003-MediumItalic.otf"));
}

TEST_F(CFontListManagerTest, EachListedFaceResolvesToAnEmbeddableOutlineFile)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (int i = 0; i < s_manager->GetFontCount(); ++i) {
        const CFontItem* item = s_manager->GetFontAt(i);
        SCOPED_TRACE(item->GetFaceName().toStdString());
        FT_Face face = nullptr;
        // The face index picks one face in a file that may hold several. The assertion ends the
        // test on failure, so a null face does not reach the macros below, which dereference it.
        ASSERT_EQ(FT_New_Face(library, QFile::encodeName(item->GetFilePath()).constData(), item->GetFaceIndex(), &face),
                  0);
        EXPECT_TRUE(FT_IS_SFNT(face)) << "TrueType or OpenType container";
        EXPECT_TRUE(FT_IS_SCALABLE(face));
        // Just these two bits rule a face out; other embedding permissions, such as preview and
        // print, may be set and still pass.
        EXPECT_EQ(
            FT_Get_FSType_Flags(face) & (FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING | FT_FSTYPE_BITMAP_EMBEDDING_ONLY), 0);
        FT_Done_Face(face);
        // Ties the name to the very file opened above; otherwise the name could lead to a
        // different file than the one FreeType accepted.
        EXPECT_TRUE(fontconfigListsFile(item->GetFaceName(), item->GetFilePath()));
    }
    FT_Done_FreeType(library);
}

TEST_F(CFontListManagerTest, FindFontIsExactAndNamesDifferingInCaseSortSideBySide)
{
    EXPECT_FALSE(s_manager->FindFont(QStringLiteral("dejavu sans")));
    EXPECT_FALSE(s_manager->FindFont(QStringLiteral("DejaVu Sans ")));

    // Items are added below, which would spoil the shared catalogue for the other tests.
    CFontListManager manager(true, FixedFontSet::configFile());
    // A name that differs only in case is a new entry, while an exact duplicate is refused with
    // -1.
    EXPECT_GE(manager.AddFontItem(new CFontItem(QStringLiteral("dejavu sans"), CFontItem::TrueTypeType)), 0);
    EXPECT_EQ(manager.AddFontItem(new CFontItem(QStringLiteral("DejaVu Sans"), CFontItem::TrueTypeType)), -1);
    QList<CFontItem*> items;
    for (int i = 0; i < manager.GetFontCount(); ++i)
        items.append(manager.GetFontAt(i));
    CFontListManager::SortFontItems(items);
    const qsizetype at = namesOf(manager).indexOf(QStringLiteral("DejaVu Sans"));
    QStringList sorted;
    for (const CFontItem* item : items)
        sorted.append(item->GetFaceName());
    // CompareFaceNames gives 0 for this pair, so folding alone leaves their order open; the sort
    // must still put the capital form directly before the other.
    const qsizetype upper = sorted.indexOf(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(sorted.at(upper + 1), QStringLiteral("dejavu sans"));
    EXPECT_GE(at, 0);
}

TEST(CFontListManagerSortTest, FoldsOnlyAsciiLettersAndComparesCodeUnits)
{
    // Without folding, 'B' (0x42) would come before 'a' (0x61); folded, 'a' meets 'b' (0x62).
    EXPECT_LT(CFontListManager::CompareFaceNames(QStringLiteral("arial"), QStringLiteral("Book")), 0);
    EXPECT_EQ(CFontListManager::CompareFaceNames(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
    // '_' (0x5F) lies between the upper and lower case letters: after folding it sorts before 'a'.
    EXPECT_LT(CFontListManager::CompareFaceNames(QStringLiteral("_x"), QStringLiteral("Ax")), 0);
    // Folded, 'Z' is 0x7A and still below 0xC4, so an accented letter follows the ASCII ones
    // instead of sorting beside its base letter.
    EXPECT_LT(CFontListManager::CompareFaceNames(QStringLiteral("Z"), QStringLiteral("\u00c4")), 0);
    EXPECT_LT(CFontListManager::CompareFaceNames(QStringLiteral("Sans"), QStringLiteral("Sans Mono")), 0);
}

TEST(CFontListManagerType1Test, AType1OnlyFamilyIsListedWithoutIconOnlyWhenAllFacesAreAsked)
{
    // A folder holding nothing but the Type 1 copy of one family.
    TempDir dir;
    const QString type1 = FixedFontSet::urwType1Folder() + QStringLiteral("/C059-Roman.t1");
    ASSERT_TRUE(QFile::link(type1, dir.filePath(QStringLiteral("C059-Roman.t1"))));
    // The cache folder lies inside the temporary folder, so the font cache for this configuration
    // stays out of the user's own.
    const QString config = dir.writeFile(
        QStringLiteral("fonts.conf"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%1/cache</cachedir></fontconfig>\n")
            .arg(dir.path())
            .toUtf8());

    // The same folder is read with both filters: true drops the Type 1 face and leaves an empty
    // catalogue, false keeps it.
    EXPECT_EQ(CFontListManager(true, config).GetFontCount(), 0);
    CFontListManager all(false, config);
    ASSERT_EQ(all.GetFontCount(), 1);
    EXPECT_EQ(all.GetFontAt(0)->GetFaceName(), QStringLiteral("C059"));
    EXPECT_EQ(all.GetFontAt(0)->GetIconIndex(), int(CFontItem::NoIcon));
}

TEST(CFontItemTest, IconIndexFollowsTheTypeFlags)
{
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::RasterType), int(CFontItem::NoIcon));
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::DeviceType), int(CFontItem::NoIcon));
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::TrueTypeType), int(CFontItem::TrueTypeIcon));
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::TrueTypeType | CFontItem::TrueTypeOpenType),
              int(CFontItem::OpenTypeIcon));
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::TrueTypeType | CFontItem::Type1Outlines),
              int(CFontItem::OpenTypeIcon));
    // With both OpenType flags set the result is TrueTypeIcon again, although either one beside
    // TrueTypeType gives OpenTypeIcon, so testing for any OpenType bit is not enough.
    EXPECT_EQ(CFontItem::IconIndexForFlags(CFontItem::TrueTypeType | CFontItem::PostScriptOpenType
                                           | CFontItem::TrueTypeOpenType),
              int(CFontItem::TrueTypeIcon));
}

TEST_F(CFontListManagerTest, APreviewFontIsKeptForHeightZeroAndReplacedForAnother)
{
    CFontItem* item = s_manager->FindFont(QStringLiteral("DejaVu Serif"));
    // The height covers ascent plus descent in pixels, not the em size; the tolerance of 1 leaves
    // room for rounding.
    const QRawFont* sixteen = item->GetFont(16);
    ASSERT_TRUE(sixteen);
    EXPECT_NEAR(sixteen->ascent() + sixteen->descent(), 16, 1);
    // Height 0 asks for whatever is already loaded, hence the same pointer. It is not used after
    // the call for 20, which replaces the kept font.
    EXPECT_EQ(item->GetFont(0), sixteen);
    const QRawFont* twenty = item->GetFont(20);
    ASSERT_TRUE(twenty);
    EXPECT_EQ(item->GetPreviewHeight(), 20);
    EXPECT_NEAR(twenty->ascent() + twenty->descent(), 20, 1);

    // Height 0 with nothing loaded yet has no font to fall back on, and a file that cannot be
    // opened must give null.
    CFontItem missing(QStringLiteral("Gone"), CFontItem::TrueTypeType, QStringLiteral("/nonexistent/font.ttf"));
    EXPECT_FALSE(missing.GetFont(0));
}

TEST(CFontListManagerRegistrationTest, ListBoxesMoveBetweenRecentLists)
{
    CFontListManager& manager = GetFontListManager();
    // The constructor registers the box, so its list is found without a call to RegisterListBox.
    CFontListBox box(0, FontListName::Named(QStringLiteral("First")));
    CRecentFontList* first = manager.FindRecentList(&box);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), QStringLiteral("First"));

    // Registering again moves the box, so no UnregisterListBox is needed first; it leaves the old
    // list as it joins the new one.
    CRecentFontList* second = manager.RegisterListBox(&box, FontListName::Named(QStringLiteral("Second")));
    EXPECT_FALSE(first->GetListBoxes().contains(&box));
    EXPECT_TRUE(second->GetListBoxes().contains(&box));
    // A named list stays when its last list box leaves; registering by the same name finds it.
    CFontListBox other(0, FontListName::Named(QStringLiteral("First")));
    EXPECT_EQ(manager.FindRecentList(&other), first);

    CRecentFontList* own = manager.RegisterListBox(&box, FontListName::Private());
    EXPECT_EQ(own->GetKind(), CRecentFontList::Private);
    // A second private registration must yield a list holding this box exactly once. The pointer
    // from the first is not used again.
    CRecentFontList* replaced = manager.RegisterListBox(&box, FontListName::Private());
    EXPECT_EQ(replaced->GetListBoxes(), QList<CFontListBox*>{&box});
    EXPECT_EQ(manager.RegisterListBox(&box, FontListName::Global()), manager.GetGlobalList());
    EXPECT_FALSE(manager.IsRecentFace(&box, QStringLiteral("DejaVu Sans")));

    manager.UnregisterListBox(&box);
    EXPECT_FALSE(manager.FindRecentList(&box));
    EXPECT_FALSE(manager.GetGlobalList()->GetListBoxes().contains(&box));
}

TEST(CFontListManagerGlobalTest, TheSwitchOnlyCountsBeforeTheCatalogueIsBuilt)
{
    // This call builds the catalogue if nothing did so earlier, so the switch below comes too late
    // to change it.
    CFontListManager& manager = GetFontListManager();
    EXPECT_TRUE(manager.IsTrueTypeOnly());
    SetTrueTypeFontsOnly(false);
    EXPECT_TRUE(GetFontListManager().IsTrueTypeOnly());
    // Puts the process-wide switch back for whatever runs next.
    SetTrueTypeFontsOnly(true);
    EXPECT_EQ(&GetFontListManager(), &manager);
    EXPECT_EQ(GetDefaultIconStrip().size(), QSize(100, 24));
}

TEST(CFontListManagerPdfTest, EveryFaceOfTheInstalledFontsIsOneThePdfLayerLoadsAndEmbeds)
{
    // The system's fonts, as the program lists them.
    const CFontListManager catalogue(true, QString());
    ASSERT_GT(catalogue.GetFontCount(), 0);
    const QStringList pdfNames = PdfFontCatalog::faceNames();

    PDF* p = PDF_new();
    ASSERT_TRUE(p);
    ASSERT_EQ(PDF_begin_document(p, "", 0, ""), 1);
    PDF_begin_page(p, 595, 842);
    for (int i = 0; i < catalogue.GetFontCount(); ++i) {
        const QString name = catalogue.GetFontAt(i)->GetFaceName();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(pdfNames.contains(name));
        // The try sits inside the loop, so a face that throws is reported under its name and the
        // remaining faces are still checked.
        try {
            const int font = PDF_load_font(p, name.toUtf8().constData(), 0, "unicode", "embedding=true");
            EXPECT_GE(font, 0);
            PDF_setfont(p, font, 12);
            // The lines wrap after 60 faces to stay on the page: face 0 stands at 40, face 59 at
            // 748 and face 60 at 40 again, within the height of 842.
            PDF_fit_textline(p, "abcdeABCDE", 0, 40, 40 + 12 * (i % 60), "");
        } catch (const PdfLibError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    PDF_end_page(p);
    EXPECT_NO_THROW(PDF_close(p));
    PDF_delete(p);
}

TEST(CFontListManagerWatchTest, FontFoldersAreWatchedOnlyWhenAsked)
{
    CFontListManager manager(true, FixedFontSet::configFile());
    manager.CreateFontChangeWindow();
    EXPECT_FALSE(manager.IsWatchingFontChanges());
    // The switch takes effect when CreateFontChangeWindow is called, so a repeated call can start
    // the watch. Turning it off again before the check shows that a running watch goes on, and
    // leaves it off for other tests.
    SetFontChangeWatch(true);
    manager.CreateFontChangeWindow();
    SetFontChangeWatch(false);
    EXPECT_TRUE(manager.IsWatchingFontChanges());
}
