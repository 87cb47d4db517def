#pragma once

// A whole build run on the test's thread, without a window: sources in a
// temporary "src" folder, destinations in "out", the user's data folder
// (where TIFF copies go) in "data", messages answered by ScriptedPrompts.

#include "BuildJobFakes.h"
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
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.makeDir(QStringLiteral("data"))));
        qputenv("VELMORA_PDF_DETERMINISTIC", "1");
        list.folder = dir.makeDir(QStringLiteral("src"));
        out = dir.makeDir(QStringLiteral("out"));
        GeneralSettingsValues& g = sheet.snapshot.General;
        g.DestinationPDFFilePathOptions = 1;
        g.DestinationPDFFilePathString = out;
        g.SkipUnsupportedFile = 1;
    }
    void TearDown() override
    {
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    QString source(const QString& name) const { return list.folder + QLatin1Char('/') + name; }
    QString outPath(const QString& name) const { return out + QLatin1Char('/') + name; }

    // Files anywhere below the data folder.
    QStringList dataFiles() const
    {
        QStringList files;
        QDirIterator it(dir.filePath(QStringLiteral("data")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    std::unique_ptr<CCreatingDestinationPDFFileDlg> makeJob()
    {
        auto job = std::make_unique<CCreatingDestinationPDFFileDlg>(&sheet, &list, false);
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
    QString out;
    FakeSheet sheet;
    FakeFileList list;
    EventLog log;
    FakePower power{&log};
    FakeView view{log};
    HookedComposer composer;
    ScriptedPrompts prompts;

private:
    QByteArray m_oldDataHome;
};
