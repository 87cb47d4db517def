// Pictures of the engine's windows for review, written into the folder
// VELMORA_SCREENSHOT_DIR names (scripts/screenshots sets it): the build
// dialog mid-build and its two questions.

#include "BuildJobFakes.h"
#include "CCreatingDestinationPDFFileDlg.h"
#include "CCreatingDestinationPDFFileView.h"
#include "CDestinationExistsDialog.h"
#include "COwnerPasswordDialog.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

class EngineScreenshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            GTEST_FAIL() << "set VELMORA_SCREENSHOT_DIR to a folder to write the pictures";
        QDir().mkpath(m_folder);
    }

    void save(QWidget& window, const QString& name)
    {
        window.show();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }

    QString m_folder;
};

TEST_F(EngineScreenshots, BuildDialogMidBuild)
{
    FakeSheet sheet;
    FakeFileList list;
    CCreatingDestinationPDFFileDlg job{&sheet, &list, false};
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    view.SetFileRange(5);
    ProgressLine files;
    files.position = 2;
    files.name = QStringLiteral("/home/user/Pictures/Holiday 2026/harbour at dusk, long exposure.jpg");
    files.count = QStringLiteral("2/5");
    files.percent = QStringLiteral("40%");
    view.ShowFiles(files);
    view.SetPageRange(12);
    ProgressLine pages;
    pages.position = 7;
    pages.name = QStringLiteral("/home/user/Documents/scanned contract.pdf");
    pages.count = QStringLiteral("7/12");
    pages.percent = QStringLiteral("58%");
    view.ShowPages(pages);
    save(view, QStringLiteral("build-dialog"));
}

TEST_F(EngineScreenshots, DestinationExistsDialog)
{
    CDestinationExistsDialog dialog;
    dialog.SetExistingPath(QStringLiteral("annual report.pdf"));
    dialog.SetHasPdfSources(true);
    save(dialog, QStringLiteral("destination-exists"));
}

TEST_F(EngineScreenshots, OwnerPasswordDialog)
{
    COwnerPasswordDialog dialog;
    dialog.SetCurrentFile(QStringLiteral("/home/user/Documents/protected statement.pdf"));
    save(dialog, QStringLiteral("owner-password"));
}

} // namespace
