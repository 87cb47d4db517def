#include "controls/dialogs/CFileNameIconProvider.h"

#include <gtest/gtest.h>

// A type is kept by its name's ending, so that the window's thread asks the
// type database (which looks at the home folder's types again now and
// then) once per ending. Fault guarded: a name of more than one dot typed
// by its last ending alone ("y.tar.gz" as a plain gzip file once "x.gz"
// had been asked).
TEST(CFileNameIconProviderTest, KeptTypesAnswerAsTheDatabaseDoes)
{
    const char* const names[] = {"a.pdf", "b.pdf", "photo.JPG", "x.gz", "y.tar.gz", "README", ".bashrc", "odd."};
    for (const char* name : names) {
        const QString fileName = QString::fromUtf8(name);
        const QMimeType asked = CFileNameIconProvider::TypeOfName(fileName);
        for (int time = 0; time < 2; ++time) {
            const CFileNameIconProvider::NameType kept = CFileNameIconProvider::KeptTypeOfName(fileName);
            EXPECT_EQ(kept.name, asked.name()) << name;
            EXPECT_EQ(kept.comment, asked.comment()) << name;
            EXPECT_EQ(kept.iconName, asked.iconName()) << name;
        }
    }
}
