/*
 * Checks how a command line becomes a start mode and a list file path, with one table row for each
 * command line. The first argument is the program name, and the second decides the mode by an
 * exact match: another case or a trailing blank gives a normal start.
 */
#include "app/startup/AppStartMode.h"

#include <gtest/gtest.h>

namespace {

struct StartCase {
    const char* name;
    QStringList arguments;
    AppStartMode mode;
    QString listFile;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StartCase's namespace. It
// makes a failure show the case's name.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class AppStartModeTest : public ::testing::TestWithParam<StartCase>
{
};

} // namespace

TEST_P(AppStartModeTest, ModeAndListFileFromArguments)
{
    const StartCase& c = GetParam();
    const StartCommand command = ParseShellInvokeCommandLine(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.listFilePath, c.listFile);
}

// The names become test names, so they must be unique and hold only letters, digits or
// underscores. A list switch with no file after it still gives its list mode, with an empty path;
// with "/a" and "/b" after it, only "/a" is taken.
INSTANTIATE_TEST_SUITE_P(
    Table, AppStartModeTest,
    ::testing::Values(
        StartCase{"NoArgument", {"velmora"}, AppStartMode::Normal, {}},
        StartCase{"OtherArgument", {"velmora", "/home/u/a.pdf"}, AppStartMode::Normal, {}},
        StartCase{"OneToOne",
                  {"velmora", "VelmoraExt_ShlInvoke_FileList_OneToOne", "/tmp/list.txt"},
                  AppStartMode::ListOneToOne,
                  "/tmp/list.txt"},
        StartCase{"AllToOne",
                  {"velmora", "VelmoraExt_ShlInvoke_FileList_AllToOne", "/tmp/l"},
                  AppStartMode::ListAllToOne,
                  "/tmp/l"},
        StartCase{"SettingsOnly", {"velmora", "VelmoraExt_ShlInvoke_PDFSettings"}, AppStartMode::SettingsOnly, {}},
        StartCase{"WrongCaseStartsNormally", {"velmora", "velmoraext_shlinvoke_pdfsettings"}, AppStartMode::Normal, {}},
        StartCase{"WrongCaseListSwitch",
                  {"velmora", "VelmoraExt_ShlInvoke_FileList_onetoone", "/tmp/l"},
                  AppStartMode::Normal,
                  {}},
        StartCase{"ListSwitchWithoutFile",
                  {"velmora", "VelmoraExt_ShlInvoke_FileList_AllToOne"},
                  AppStartMode::ListAllToOne,
                  {}},
        StartCase{"ExtraArgumentsIgnored",
                  {"velmora", "VelmoraExt_ShlInvoke_PDFSettings", "x", "y"},
                  AppStartMode::SettingsOnly,
                  {}},
        StartCase{"ExtraAfterListFile",
                  {"velmora", "VelmoraExt_ShlInvoke_FileList_OneToOne", "/a", "/b"},
                  AppStartMode::ListOneToOne,
                  "/a"},
        StartCase{
            "SwitchWithTrailingBlank", {"velmora", "VelmoraExt_ShlInvoke_PDFSettings "}, AppStartMode::Normal, {}}),
    [](const auto& info) { return std::string(info.param.name); });
