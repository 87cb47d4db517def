#include "platform/BoundedNameList.h"

#include <gtest/gtest.h>

namespace {

QStringList numberedNames(qsizetype count)
{
    QStringList names;
    names.reserve(count);
    for (qsizetype at = 0; at < count; ++at)
        names.append(QStringLiteral("/home/user/photos/image-%1.jpg").arg(at));
    return names;
}

struct ListCase {
    const char* name;
    qsizetype names; // names handed over
    qsizetype total; // -1: as many as handed over
    qsizetype listed; // lines of names in the text
    QString ending; // the text's last line
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoundedNameListTest : public testing::TestWithParam<ListCase>
{
};

} // namespace

// Fault guarded: the closing message of a build listed every source it
// could not access; a list of a million gone files made a text of tens of
// megabytes that took minutes and gigabytes to show.
TEST_P(BoundedNameListTest, ListsTheFirstNamesThenHowManyMore)
{
    const ListCase& c = GetParam();
    const QStringList names = numberedNames(c.names);
    const QString text = BoundedNameList(names, c.total);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const bool more = !c.ending.startsWith(QStringLiteral("/home"));
    EXPECT_EQ(lines.size(), c.listed + (more ? 1 : 0)) << text.left(2000).toStdString();
    for (qsizetype at = 0; at < c.listed; ++at)
        EXPECT_EQ(lines.at(at), names.at(at));
    EXPECT_EQ(lines.last(), c.ending);
    // A few lines of at most the cut length, whatever the count.
    EXPECT_LE(text.size(), (kBoundedNamesListed + 1) * (kBoundedNameLength + 1));
}

INSTANTIATE_TEST_SUITE_P(Counts, BoundedNameListTest,
                         testing::Values(ListCase{"One", 1, -1, 1, QStringLiteral("/home/user/photos/image-0.jpg")},
                                         ListCase{"AllThatFit", kBoundedNamesListed, -1, kBoundedNamesListed,
                                                  QStringLiteral("/home/user/photos/image-19.jpg")},
                                         ListCase{"OneMore", kBoundedNamesListed + 1, -1, kBoundedNamesListed,
                                                  QStringLiteral("and 1 more.")},
                                         ListCase{"AMillion", 1'000'000, -1, kBoundedNamesListed,
                                                  QStringLiteral("and 999980 more.")},
                                         // The caller kept only the names it lists and counted the rest.
                                         ListCase{"AMillionCounted", kBoundedNamesListed, 1'000'000,
                                                  kBoundedNamesListed, QStringLiteral("and 999980 more.")},
                                         ListCase{"FewerKeptThanListed", 3, 10, 3, QStringLiteral("and 7 more.")}),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(BoundedNameListTest, NoNameKeptSaysOnlyHowMany)
{
    EXPECT_EQ(BoundedNameList({}, 5), QStringLiteral("and 5 more."));
    EXPECT_EQ(BoundedNameList({}), QString());
}

// A name of megabytes (a list file may hold one) keeps its start and end:
// the folder and the file's own name stay readable.
TEST(BoundedNameListTest, VeryLongNameIsCutInTheMiddle)
{
    const QString start = QStringLiteral("/srv/share/");
    const QString end = QStringLiteral("/report.pdf");
    const QString longName = start + QString(4'000'000, QLatin1Char('x')) + end;
    const QString text = BoundedNameList(QStringList(20, longName) << QStringLiteral("short.pdf"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.first().size(), kBoundedNameLength - 1);
    EXPECT_TRUE(lines.first().startsWith(start));
    EXPECT_TRUE(lines.first().endsWith(end));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("x...x")));
    EXPECT_EQ(lines.last(), QStringLiteral("and 1 more."));
}

// A cut never splits a character outside the Basic Multilingual Plane.
TEST(BoundedNameListTest, CutKeepsSurrogatePairsWhole)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    for (qsizetype shift : {0, 1}) {
        const QString name = QString(shift, QLatin1Char('a')) + clef.repeated(1000);
        const QString line = BoundedNameList({name});
        ASSERT_LT(line.size(), name.size());
        for (qsizetype at = 0; at < line.size(); ++at) {
            if (line.at(at).isHighSurrogate()) {
                EXPECT_TRUE(at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) << shift << " at " << at;
            }
            if (line.at(at).isLowSurrogate()) {
                EXPECT_TRUE(at > 0 && line.at(at - 1).isHighSurrogate()) << shift << " at " << at;
            }
        }
    }
}
