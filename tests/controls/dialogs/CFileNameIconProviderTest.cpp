#include "controls/dialogs/CFileNameIconProvider.h"

#include "EventWait.h"
#include "platform/CFileTypes.h"

#include <QCoreApplication>
#include <QMimeDatabase>

#include <gtest/gtest.h>

// A name is typed from the program's table, never waited for: once it is
// read, as the toolkit's database types it. Fault
// guarded: a name of more than one dot typed by its last ending alone
// ("y.tar.gz" as a plain gzip file once "x.gz" had been asked).
TEST(CFileNameIconProviderTest, NamesAreTypedAsTheDatabaseDoesOnceTheTableIsRead)
{
    const char* const names[] = {"a.pdf", "b.pdf", "photo.JPG", "x.gz", "y.tar.gz", "README", ".bashrc", "odd."};
    ASSERT_TRUE(pollUntil([] {
        QCoreApplication::processEvents();
        return CFileTypes::Table() != nullptr;
    }));
    const QMimeDatabase database;
    for (const char* name : names) {
        const QString fileName = QString::fromUtf8(name);
        const QMimeType asked = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        const std::optional<CFileTypeTable::Type> typed = CFileNameIconProvider::TypeOfName(fileName);
        ASSERT_TRUE(typed.has_value()) << name;
        EXPECT_EQ(typed->name, asked.name()) << name;
        EXPECT_EQ(typed->comment, asked.comment()) << name;
        EXPECT_EQ(typed->iconName, asked.iconName()) << name;
    }
    EXPECT_FALSE(CFileNameIconProvider::IconOfEntry(QStringLiteral("a.pdf"), false).isNull());
}
