#include "filelists/CFileListConfig.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct SortTableCase {
    const char* name;
    CFileListConfig (*make)();
    std::map<int, int> columns; // command -> column; every command the list sorts by
    std::vector<const char*> menu; // the "Sort by" texts, in menu order
};

CFileListConfig toolList()
{
    static FileListSortState state(10);
    return CFileListConfig::PdfToolList(QStringLiteral("ToolList"), state);
}

using namespace ListCmd;

// A list of its own columns: the commands in the order given, the texts
// the shared table gives them.
CFileListConfig ownColumns()
{
    CFileListConfig config;
    config.SetSortCommands({SortByModified, SortByName}, true);
    return config;
}

const SortTableCase kSortTables[] = {
    {"DragDropList",
     &CFileListConfig::DragDropFileList,
     {{SortByName, 0},
      {SortBySize, 1},
      {SortByType, 2},
      {SortByModified, 3},
      {SortByRotation, 4},
      {SortByLocation, 5},
      {SortByPages, 6},
      {SortBySecurity, 7},
      {SortByTitle, 8},
      {SortByAuthor, 9},
      {SortBySubject, 10},
      {SortByKeywords, 11}},
     {"&Name", "&Size", "&Type", "&Modified time", "&Rotation degree", "&File location", "PDF &pages",
      "PDF &security status", "PDF &title", "PDF &author", "PDF &subject", "PDF &keywords"}},
    // The PDF lists have no type or rotation column: those commands sort
    // the security and pages columns, and their menus leave them out.
    {"FinderResults",
     &CFileListConfig::DocInfoFinderResults,
     {{SortByName, 0},
      {SortByPages, 1},
      {SortBySize, 2},
      {SortBySecurity, 3},
      {SortByType, 3},
      {SortByModified, 4},
      {SortByRotation, 1},
      {SortByLocation, 5}},
     {}},
    {"ToolList",
     &toolList,
     {{SortByName, 0},
      {SortByPages, 1},
      {SortBySize, 2},
      {SortBySecurity, 3},
      {SortByType, 3},
      {SortByModified, 4},
      {SortByRotation, 1},
      {SortByLocation, 5}},
     {"&Name", "&PDF pages", "&Size", "S&ecurity status", "&Modified time", "&File location"}},
    {"OwnColumns", &ownColumns, {{SortByModified, 0}, {SortByName, 1}}, {"&Modified time", "&Name"}},
};

class CFileListSortTableTest : public testing::TestWithParam<SortTableCase>
{
};

} // namespace

// Each list's sort table, built from the one list of sort commands, gives
// every command its column and the menu its texts in order; a command the
// list does not sort by stays unhandled.
TEST_P(CFileListSortTableTest, SortsEachCommandByItsColumn)
{
    const SortTableCase& c = GetParam();
    const CFileListConfig config = c.make();
    for (const SortCommandName& sort : kSortCommands) {
        const auto expected = c.columns.find(sort.Command);
        const int column = expected == c.columns.end() ? -1 : expected->second;
        EXPECT_EQ(config.ColumnOfSortCommand(sort.Command), column) << sort.Text;
        EXPECT_EQ(config.Handled.count(sort.Command), column == -1 ? 0u : 1u) << sort.Text;
    }
    EXPECT_EQ(config.SortCommands.size(), c.columns.size());
    std::vector<QString> menu;
    for (const FileListSortCommand& sort : config.SortCommands) {
        if (!sort.MenuText.isEmpty())
            menu.push_back(sort.MenuText);
    }
    std::vector<QString> expectedMenu;
    for (const char* text : c.menu)
        expectedMenu.push_back(QString::fromUtf8(text));
    EXPECT_EQ(menu, expectedMenu);
}

INSTANTIATE_TEST_SUITE_P(Lists, CFileListSortTableTest, testing::ValuesIn(kSortTables),
                         [](const testing::TestParamInfo<SortTableCase>& info) { return info.param.name; });
