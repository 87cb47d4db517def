// The real program's file-manager build with "Open PDF file automatically
// after building": the desktop's opener gets the finished PDF, or, where
// the desktop has none, the user is told once where the file is.

#include "EventWait.h"
#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString kNoViewer = QStringLiteral("No viewer could be started for the PDF file.");

class OpenAfterBuildRunTest : public testing::TestWithParam<bool>
{
};

} // namespace

// Fault guarded: with no viewer on the desktop the build ended as if the
// PDF had been opened, and the user who asked for it heard nothing.
TEST_P(OpenAfterBuildRunTest, OpensThePdfOrSaysOnceWhereItIs)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const bool viewer = GetParam();
    TempDir photos;
    const QString list = ProgramRun::WritePhotosAndList(photos, 2, QStringLiteral("Album.pdf"));
    const QString pdf = photos.filePath(QStringLiteral("Album.pdf"));

    ProgramRun run;
    {
        QSettings profile(run.ProfilePath(), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Settings/GeneralSettings/GeneralSettings_OpenPDFFileAutomatically"), 1);
    }
    run.SetEnvironmentValue(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    // The desktop's programs: an opener that writes down what it was given, or none.
    TempDir desktop;
    const QString opened = desktop.filePath(QStringLiteral("opened.log"));
    if (viewer) {
        const QString opener = desktop.writeFile(QStringLiteral("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '"
                                                                                 + QFile::encodeName(opened) + "'\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // On an X server: the desktop's services open files there, not offscreen.
    run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The X keyboard library trips the strict string checks (tests/app/CMakeLists.txt).
    run.SetEnvironmentValue(QStringLiteral("ASAN_OPTIONS"),
                            QStringLiteral("detect_leaks=1:detect_stack_use_after_return=1"));
    const PdfCheck::ToolResult built =
        run.Run(xvfb, {QStringLiteral("-a"), QStringLiteral("env"), QStringLiteral("PATH=") + desktop.path(),
                       QStringLiteral(VELMORA_BINARY), QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), list});
    const QString said = QString::fromLocal8Bit(built.err);
    EXPECT_EQ(built.exitCode, 0) << said.toStdString();
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(pdf, &report)) << report.toStdString();
    EXPECT_EQ(PdfCheck::pageCount(pdf), 2);
    if (viewer) {
        EXPECT_FALSE(said.contains(kNoViewer)) << said.toStdString();
        // The opener runs on its own, maybe after the program has ended.
        EXPECT_TRUE(UserInput::waitFor([&] { return QFile::exists(opened); })) << "nothing was opened";
        ASSERT_TRUE(UserInput::waitFor([&] { return readFileBytes(opened).contains("Album.pdf"); }));
    } else {
        EXPECT_EQ(said.count(kNoViewer), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The PDF file is at \"%1\".").arg(pdf))) << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, OpenAfterBuildRunTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithAViewer" : "WithoutAViewer");
                         });
