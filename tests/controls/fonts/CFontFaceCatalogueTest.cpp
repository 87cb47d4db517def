/*
 * Checks that a font face list is read once for a configuration and outline choice, shared between
 * callers, and read anew after Invalidate(). Comparing the returned handles shows whether a list
 * is shared, while comparing names shows what it holds. Tests that install fonts use a
 * configuration in a temporary folder, so their lists stay apart from those of the fixed font set.
 */
#include "controls/fonts/CFontFaceCatalogue.h"

#include "FixedFontSet.h"
#include "TempDir.h"

#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Sorting makes the comparison independent of the order in which faces are found. Duplicates are
// kept, so a face listed twice would still show up as a difference.
QStringList namesOf(const CFontFaceCatalogue::Faces& faces)
{
    QStringList names;
    for (const FontFaces::Face& face : faces)
        names.append(face.name);
    names.sort();
    return names;
}

// A configuration over a folder of its own, into which a test installs fonts.
struct FontFolder {
    FontFolder()
    {
        // The configuration names one font folder and one cache folder, both inside the temporary
        // folder, so a list read through it holds just what the test has installed.
        config = dir.writeFile(QStringLiteral("fonts.conf"),
                               QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1/fonts</dir>"
                                              "<cachedir>%1/cache</cachedir></fontconfig>\n")
                                   .arg(dir.path())
                                   .toUtf8());
        dir.makeDir(QStringLiteral("fonts"));
    }
    bool install(const QString& file) const
    {
        // QFile::copy() returns false when the source is missing or the target already exists, so
        // callers assert the result before relying on the font.
        return QFile::copy(FixedFontSet::dejaVuFolder() + QLatin1Char('/') + file,
                           dir.filePath(QStringLiteral("fonts/") + file));
    }
    TempDir dir;
    QString config;
};

} // namespace

TEST(CFontFaceCatalogueTest, ReadsOnceAndSharesTheList)
{
    const QString config = FixedFontSet::configFile();
    const auto first = CFontFaceCatalogue::Get(true, config);
    ASSERT_FALSE(first->isEmpty());
    EXPECT_EQ(CFontFaceCatalogue::Get(true, config), first);
    EXPECT_EQ(namesOf(*first), namesOf(FontFaces::enumerate(true, config)));
    // Outline faces only, or every face: a list of its own.
    EXPECT_NE(CFontFaceCatalogue::Get(false, config), first);
}

// Fault guarded: a shared list that outlived a font change kept showing the
// fonts as they were before it.
TEST(CFontFaceCatalogueTest, AFontInstalledIsListedAfterInvalidate)
{
    FontFolder folder;
    ASSERT_TRUE(folder.install(QStringLiteral("DejaVuSans.ttf")));
    EXPECT_EQ(namesOf(*CFontFaceCatalogue::Get(true, folder.config)), QStringList{QStringLiteral("DejaVu Sans")});
    ASSERT_TRUE(folder.install(QStringLiteral("DejaVuSerif.ttf")));
    // The second font is already in the folder, but the count stays 1: the shared list does not
    // notice new files by itself.
    EXPECT_EQ(CFontFaceCatalogue::Get(true, folder.config)->size(), 1);
    CFontFaceCatalogue::Invalidate();
    EXPECT_EQ(namesOf(*CFontFaceCatalogue::Get(true, folder.config)),
              (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")}));
}

TEST(CFontFaceCatalogueTest, APrefetchOnAWorkerGivesTheListTheGuiThreadGets)
{
    FontFolder folder;
    ASSERT_TRUE(folder.install(QStringLiteral("DejaVuSansMono.ttf")));
    CFontFaceCatalogue::Prefetch(true, folder.config);
    CFontFaceCatalogue::Prefetch(true, folder.config); // a second ask while reading starts nothing
    const auto faces = CFontFaceCatalogue::Get(true, folder.config);
    EXPECT_EQ(namesOf(*faces), QStringList{QStringLiteral("DejaVu Sans Mono")});
    // Once the pool is idle, the same handle must come back, so a worker that finishes late may
    // not replace the list already given out.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(CFontFaceCatalogue::Get(true, folder.config), faces);
}
