// The forced end of a program told to end whose threads are held: the
// temporary files of the writes still under way go with it, in a user's
// folder as anywhere, and the files already written stay.

#include "platform/CTerminationSignal.h"
#include "platform/CAtomicFileWriter.h"
#include "platform/CTargetFolder.h"
#include "TempDir.h"

#include <QFile>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Where the test's child process writes: the folder of the test that
// started it (the child runs the test from its start, in a fresh process).
constexpr const char* kFolderVariable = "VELMORA_TEST_FORCED_END_FOLDER";

} // namespace

// Fault guarded: the forced end left the hidden temporary files of the
// writes under way (a PDF's where its folder makes no file without a name,
// a project file's, the profile's) beside the user's files.
TEST(CTerminationSignalTest, ForcedEndRemovesTheTemporaryFilesOfWritesUnderWay)
{
    std::optional<TempDir> made; // in the test's own process only
    if (!qEnvironmentVariableIsSet(kFolderVariable)) {
        made.emplace();
        qputenv(kFolderVariable, QFile::encodeName(made->path()));
    }
    const QString folder = qEnvironmentVariable(kFolderVariable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CTerminationSignal::Start(4);
            ASSERT_TRUE(CAtomicFileWriter::writeWhole(folder + QStringLiteral("/kept.vmp"), "written whole"));
            CAtomicFileWriter project(folder + QStringLiteral("/settings.vmp"));
            ASSERT_TRUE(project.open());
            ASSERT_TRUE(project.write("half of it"));
            CTargetFolder pdfFolder;
            ASSERT_TRUE(pdfFolder.openFolder(QFile::encodeName(folder).toStdString()));
            std::string pdfTemporary;
            ASSERT_GE(pdfFolder.createTemporary(".", ".tmp", 0600, pdfTemporary), 0);
            ::kill(::getpid(), SIGTERM);
            // Held, as by a disk that does not answer.
            for (;;)
                ::pause();
        },
        testing::ExitedWithCode(4), "");
    qunsetenv(kFolderVariable);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->fileNames(), QStringList{QStringLiteral("kept.vmp")});
}
