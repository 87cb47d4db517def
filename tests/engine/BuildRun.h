#pragma once

// The whole-build fixture: sources in a temporary "src" folder,
// destinations in "out", the user's data folder (where TIFF copies go) in
// "data", messages answered by ScriptedPrompts, the job's view a FakeView
// writing into `log`. run() builds on the test's thread, without a window;
// CBuildDialogRunner::DoModal runs the same job with its dialog.

#include "BuildJobFakes.h"
#include "ImageFixtures.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <memory>

class BuildRunTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        list.folder = dir.makeDir(QStringLiteral("src"));
        list.log = &log;
        out = dir.makeDir(QStringLiteral("out"));
        GeneralSettingsValues& g = general();
        g.DestinationPDFFilePathOptions = 1;
        g.DestinationPDFFilePathString = out;
        g.SkipUnsupportedFile = 1;
    }

    GeneralSettingsValues& general() { return sheet.snapshot.General; }
    QString source(const QString& name) const { return list.folder + QLatin1Char('/') + name; }
    QString outPath(const QString& name) const { return out + QLatin1Char('/') + name; }

    // Sources added to the list: an image, a PDF of `pages` pages, a file
    // of no known format.
    QString addImage(const QString& name, const char* format, int seed = 0)
    {
        const QString path = source(name);
        EXPECT_TRUE(ImageFixtures::writeImage(path, ImageFixtures::pattern(120, 80, seed), format));
        list.add(path);
        return path;
    }
    QString addPdf(const QString& name, int pages)
    {
        const QString path = source(name);
        EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(pages, QSizeF(300, 400))));
        list.add(path);
        return path;
    }
    QString addCorrupt(const QString& name)
    {
        const QString path = dir.writeFile(QStringLiteral("src/") + name, QByteArray(400, 'x'));
        list.add(path);
        return path;
    }

    // The texts of the messages the job showed through its view.
    QStringList messages() const
    {
        QStringList texts;
        for (const QString& event : log.events()) {
            if (event.startsWith(QStringLiteral("message:")))
                texts.append(event.mid(8));
        }
        return texts;
    }

    // Files anywhere below the data folder.
    QStringList dataFiles() const
    {
        QStringList files;
        QDirIterator it(dir.filePath(QStringLiteral("data")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    std::unique_ptr<CCreatingDestinationPDFFileDlg> makeJob(bool listMode = false)
    {
        auto job = std::make_unique<CCreatingDestinationPDFFileDlg>(&sheet, &list, listMode);
        job->SetPowerService(&power);
        job->SetComposer(&composer);
        job->SetView(&view, &view, &view);
        return job;
    }
    void run(CCreatingDestinationPDFFileDlg& job)
    {
        ASSERT_TRUE(job.OnInitDialog());
        job.BuildToPdf();
    }
    void run()
    {
        auto job = makeJob();
        run(*job);
    }

    TempDir dir;
    ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(dir.makeDir(QStringLiteral("data")))};
    ScopedEnv deterministic{"VELMORA_PDF_DETERMINISTIC", "1"};
    QString out;
    FakeSheet sheet;
    FakeFileList list;
    EventLog log;
    FakePower power{&log};
    FakeView view{log};
    HookedComposer composer;
    ScriptedPrompts prompts;
};
