#include "platform/CFileTypeTable.h"

#include "platform/CFileTypes.h"
#include "TempDir.h"

#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The table of the folders the toolkit's database reads too: home's
// (usually none in a test) above the system's.
CFileTypeTable environmentTable()
{
    CFileTypeTable table;
    for (const QString& folder : CFileTypes::HomeFolders() + CFileTypes::SystemFolders())
        table.AddFolder(folder, CFileTypeTable::Languages());
    return table;
}

// A file name each pattern of the system's folders fits: "*.tar.gz" as
// "file.tar.gz" and "FILE.TAR.GZ", "[Mm]akefile*" as "Makefilex".
QStringList namesOfEveryPattern()
{
    QStringList names;
    for (const QString& folder : CFileTypes::SystemFolders()) {
        QFile globs(folder + QStringLiteral("/globs2"));
        if (!globs.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : globs.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (line.startsWith('#') || fields.size() < 3)
                continue;
            QString name = QString::fromUtf8(fields[2]);
            name.replace(QRegularExpression(QStringLiteral("\\[(.)[^\\]]*\\]")), QStringLiteral("\\1"));
            name.replace(u'?', u'a');
            name = name.startsWith(u'*') ? QStringLiteral("file") + name.mid(1) : name;
            name.replace(u'*', u'x');
            names << name << name.toUpper();
        }
    }
    names << QStringLiteral("README") << QStringLiteral(".bashrc") << QStringLiteral("odd.") << QStringLiteral("x.C")
          << QStringLiteral("x.c") << QStringLiteral("y.tar.gz") << QStringLiteral("photo.JPG")
          << QStringLiteral("no ending") << QStringLiteral("folder/inside.pdf");
    names.removeDuplicates();
    return names;
}

// What differs between the table's and the toolkit's answer for `name`.
QString differenceFor(const CFileTypeTable& table, const QMimeDatabase& database, const QString& name)
{
    QStringList expected;
    for (const QMimeType& type : database.mimeTypesForFileName(name))
        expected << type.name();
    const QStringList found = table.NamesOfFileName(name);
    if (found != expected)
        return QStringLiteral("%1: %2, not %3").arg(name, found.join(u','), expected.join(u','));
    const QMimeType asked = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const CFileTypeTable::Type type = table.TypeOfFileName(name);
    const QStringList got{type.name, type.comment, type.iconName, type.genericIconName};
    const QStringList want{asked.name(), asked.comment(), asked.iconName(), asked.genericIconName()};
    return got == want ? QString() : QStringLiteral("%1: %2, not %3").arg(name, got.join(u'|'), want.join(u'|'));
}

QStringList differences(const CFileTypeTable& table, const QStringList& names)
{
    const QMimeDatabase database;
    QStringList found;
    for (const QString& name : names) {
        if (const QString difference = differenceFor(table, database, name); !difference.isEmpty())
            found << difference;
    }
    return found;
}

std::string firstOf(const QStringList& found)
{
    return found.mid(0, 20).join(u'\n').toStdString();
}

} // namespace

// Every pattern the system's type folders hold names a file typed as the
// toolkit's own database types it: the same types, comment and icons.
TEST(CFileTypeTableTest, EveryPatternOfTheSystemTypesAFileAsTheToolkitDoes)
{
    const CFileTypeTable table = environmentTable();
    if (table.IsEmpty())
        GTEST_SKIP() << "no type folders on this system";
    const QStringList found = differences(table, namesOfEveryPattern());
    EXPECT_TRUE(found.isEmpty()) << found.size() << " names differ:\n" << firstOf(found);
}

// A type's comment is the user's language's where the type has one.
TEST(CFileTypeTableTest, CommentsAreInTheUsersLanguage)
{
    const QLocale before;
    for (const char* language : {"de_DE", "pt_BR", "sr_RS"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        const CFileTypeTable table = environmentTable();
        const QStringList found = differences(table, {QStringLiteral("a.pdf"), QStringLiteral("b.png"),
                                                      QStringLiteral("c.tar.gz"), QStringLiteral("d.txt")});
        EXPECT_TRUE(found.isEmpty()) << language << ":\n" << firstOf(found);
    }
    QLocale::setDefault(before);
}

// Every type's kinds, aliases resolved, in the toolkit's order (the
// generic ones last).
TEST(CFileTypeTableTest, AncestorsAndAliasesAreTheToolkits)
{
    const CFileTypeTable table = environmentTable();
    const QMimeDatabase database;
    QStringList found;
    for (const QMimeType& type : database.allMimeTypes()) {
        if (table.Ancestors(type.name()) != type.allAncestors())
            found << type.name() + QStringLiteral(": ") + table.Ancestors(type.name()).join(u',');
        for (const QString& alias : type.aliases()) {
            if (table.ResolveAlias(alias) != type.name())
                found << alias + QStringLiteral(" is not ") + type.name();
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.size() << " types differ:\n" << firstOf(found);
}

// A folder of its own: its rules and its place above the folders below it.
// Fault guarded: a name of more than one dot typed by its last ending
// alone ("y.tar.gz" as a plain gzip file).
TEST(CFileTypeTableTest, AnUpperFolderWinsAndTheRulesOfPatternsHold)
{
    TempDir folder;
    folder.writeFile(QStringLiteral("mime/globs2"), "# made by hand\n"
                                                    "50:text/x-own:*.own\n"
                                                    "50:text/x-own-upper:*.OWN:cs\n"
                                                    "50:application/x-own-archive:*.own.gz\n"
                                                    "50:application/gzip:*.gz\n"
                                                    "60:text/x-heavy:*.png\n"
                                                    "50:text/x-literal:Ownfile\n"
                                                    "50:text/x-glob:own[0-9]*.log\n"
                                                    "50:text/x-ambiguous-a:*.amb\n"
                                                    "50:text/x-ambiguous-b:*.amb\n");
    folder.writeFile(QStringLiteral("mime/aliases"), "text/x-old-own text/x-own\n");
    folder.writeFile(QStringLiteral("mime/subclasses"), "text/x-own application/xml\n");
    folder.writeFile(QStringLiteral("mime/icons"), "text/x-own:own-icon\n");
    folder.writeFile(QStringLiteral("mime/types"), "text/x-own\n");
    folder.writeFile(
        QStringLiteral("mime/text/x-own.xml"),
        "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" "
        "type=\"text/x-own\"><comment>Own text</comment><comment xml:lang=\"de\">Eigener Text</comment>"
        "<glob pattern=\"*.own\"/></mime-type>\n");
    CFileTypeTable table;
    table.AddFolder(folder.filePath(QStringLiteral("mime")), {QStringLiteral("default")});
    table.Append(environmentTable());

    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"a.own", "text/x-own"}, // the upper folder's own
        {"A.Own", "text/x-own"}, // else the case does not matter
        {"a.own.gz", "application/x-own-archive"}, // the longest ending
        {"a.gz", "application/gzip"}, //
        {"a.png", "text/x-heavy"}, // over the folder below
        {"Ownfile", "text/x-literal"}, //
        {"own7.log", "text/x-glob"}, //
        {"own.log", "text/x-log"}, // the set needs a character
        {"a.amb", "text/x-ambiguous-a"}, // the first by name of equals
        {"nothing-fits", "application/octet-stream"}, //
    };
    for (const Case& row : cases)
        EXPECT_EQ(table.TypeOfFileName(QString::fromUtf8(row.name)).name, QString::fromUtf8(row.type)) << row.name;

    // A pattern whose case matters fits only its case, beside the others.
    EXPECT_EQ(table.NamesOfFileName(QStringLiteral("A.OWN")),
              QStringList({QStringLiteral("text/x-own"), QStringLiteral("text/x-own-upper")}));

    const CFileTypeTable::Type own = table.TypeNamed(QStringLiteral("text/x-old-own"));
    EXPECT_EQ(own.name, QStringLiteral("text/x-own"));
    EXPECT_EQ(own.comment, QStringLiteral("Own text"));
    EXPECT_EQ(own.iconName, QStringLiteral("own-icon"));
    EXPECT_EQ(own.genericIconName, QStringLiteral("text-x-generic"));
    EXPECT_EQ(table.Ancestors(QStringLiteral("text/x-own")).first(), QStringLiteral("application/xml"));
    EXPECT_EQ(table.TypeNamed(QStringLiteral("text/x-glob")).comment, QStringLiteral("text/x-glob"));
}

// What a folder cannot give is left out: no folder, an empty one, a file
// in place of the folder, lines that say nothing.
TEST(CFileTypeTableTest, AFolderThatCannotBeReadGivesNothing)
{
    TempDir folder;
    folder.makeDir(QStringLiteral("empty"));
    folder.writeFile(QStringLiteral("file"), "50:text/plain:*.txt\n");
    folder.writeFile(QStringLiteral("odd/globs2"), "\n:\n50\n50:\nnot a line\n50:text/x-odd\n");
    folder.writeFile(QStringLiteral("odd/text/x-odd.xml"), "<mime-type><comment>unclosed");
    folder.writeFile(QStringLiteral("odd/types"), "text/x-odd\n../../file\n");
    for (const char* name : {"missing", "empty", "file", "odd"}) {
        CFileTypeTable table;
        table.AddFolder(folder.filePath(QString::fromUtf8(name)), CFileTypeTable::Languages());
        EXPECT_TRUE(table.IsEmpty()) << name;
        EXPECT_EQ(table.TypeOfFileName(QStringLiteral("a.txt")).name, QStringLiteral("application/octet-stream"));
    }
}
