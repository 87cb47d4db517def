/*
 * Starts the built program as a child process and judges it by exit code and standard error, once
 * for a normal start and once for a list file that does not exist. The caption test instead builds
 * the main frame inside the test process.
 */
#include "app/frame/CMainFrame.h"

#include "EventWait.h"
#include "PdfCheck.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

PdfCheck::ToolResult runProgram(const QStringList& arguments, bool quitWhenStarted, bool messagesToStderr = false)
{
    QProcess process;
    // The child gets exactly this environment, so it begins as a copy of the test's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (quitWhenStarted)
        env.insert(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    if (messagesToStderr)
        env.insert(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_BINARY), arguments);
    PdfCheck::ToolResult result;
    // A run past the bound is killed and waited for, and its result goes back without exit code or
    // messages filled in.
    if (!process.waitForFinished(kProgramHangMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // After a crash exitCode() means nothing; -1 matches neither the 0 nor the 1 expected below.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

TEST(CVelmoraAppTest, StartsInNormalModeAndQuitsCleanly)
{
    const PdfCheck::ToolResult result = runProgram({}, true);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

// A missing list file ends the run with its message and a failing exit code.
TEST(CVelmoraAppTest, ListModeWithMissingListFileEndsAtOnceWithAMessage)
{
    // Not told to quit, so the program must end by itself within the bound.
    const PdfCheck::ToolResult result = runProgram(
        {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), QStringLiteral("/no/such/list.txt")}, false, true);
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("does not exist.")) << result.err.toStdString();
}

TEST(CVelmoraAppTest, MainFrameHasTheProgramsCaption)
{
    CMainFrame frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Velmora PDF Manager (Lite Edition)"));
}
