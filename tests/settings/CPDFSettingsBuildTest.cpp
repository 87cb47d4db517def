// A build from values set in the sheet's controls, through the job object,
// checked by qpdf and poppler.

#include "CPDFSettingsFileCommands.h"
#include "CPDFSettingsPDFSecurityPropertyPage.h"
#include "CPDFSettingsPropertySheet.h"
#include "CSettingsKeyStore.h"
#include "PdfCheck.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "SecretScan.h"
#include "SheetBuildJob.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QFile>
#include <QImage>

#include <memory>

#include <gtest/gtest.h>

namespace {

const QList<QColor> kColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
// poppler takes a password as the bytes typed, so the one it opens with is ASCII.
const QString kUserPassword = QStringLiteral("Open sesame-7");
const QString kOwnerPassword = QStringLiteral("Besitzer€9");

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

class SheetBuildTest : public ::testing::Test, protected SheetBuildJob
{
protected:
    void SetUp() override
    {
        frame.folder = dir.makeDir(QStringLiteral("listing"));
        out = dir.makeDir(QStringLiteral("out"));
        list.folder = dir.makeDir(QStringLiteral("src"));
        for (int i = 0; i < kColours.size(); ++i) {
            QImage image(200, 300, QImage::Format_RGB32);
            image.fill(kColours[i]);
            const QString path = dir.filePath(QStringLiteral("src/%1.png").arg(i));
            ASSERT_TRUE(image.save(path));
            list.add(path);
        }
    }

    std::unique_ptr<CPDFSettingsPropertySheet> makeSheet()
    {
        auto sheet = std::make_unique<CPDFSettingsPropertySheet>();
        sheet->SetMainFrame(&frame);
        sheet->LoadPDFSettings();
        return sheet;
    }

    // Every value the way a user sets it.
    void setInControls(CPDFSettingsPropertySheet& sheet)
    {
        SheetDriver run(sheet);
        run.click(QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)"));
        run.type(QStringLiteral("DestinationPDFFileNameString"), QStringLiteral("album"));
        run.click(QStringLiteral("Set destination PDF file path:"));
        run.type(QStringLiteral("DestinationPDFFilePathString"), out);
        ASSERT_TRUE(run.open(QStringLiteral("Page Options")));
        run.choose(QStringLiteral("PageSizeStandard"), 5);
        run.choose(QStringLiteral("PageSizeUnits"), 0);
        for (const char* side : {"Top", "Left", "Bottom", "Right"})
            run.type(QStringLiteral("PageSizeMargin") + QLatin1String(side), QStringLiteral("10"));
        run.choose(QStringLiteral("ImagesPerPageImages"), 3);
        ASSERT_TRUE(run.open(QStringLiteral("PDF Document Info")));
        run.type(QStringLiteral("Title"), QStringLiteral("Ferien 2026"));
        run.type(QStringLiteral("Author"), QStringLiteral("Ann, \"the\" photographer"));
        run.type(QStringLiteral("Subject"), QStringLiteral("Αθήνα"));
        run.type(QStringLiteral("Keywords"), QStringLiteral("sea, sun"));
        ASSERT_TRUE(run.open(QStringLiteral("PDF Security")));
        run.choose(QStringLiteral("SecurityLevel"), Aes_128);
        run.check(QStringLiteral("User Password (required to open the PDF document)"), true);
        run.type(QStringLiteral("UserPassword"), kUserPassword);
        run.type(QStringLiteral("UserPasswordConfirm"), kUserPassword);
        run.type(QStringLiteral("OwnerPassword"), kOwnerPassword);
        run.type(QStringLiteral("OwnerPasswordConfirm"), kOwnerPassword);
        run.check(QStringLiteral("Disable printing"), true);
        run.check(QStringLiteral("Disable copying && extracting"), true);
        ASSERT_TRUE(run.ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }

    QString album() const { return out + QStringLiteral("/album.pdf"); }

    const ScopedEnv deterministic{"VELMORA_PDF_DETERMINISTIC", "1"};
    TempProfile profile;
    TempDir dir;
    QString out;
    FakeMainFrame frame;
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(SheetBuildTest, ValuesSetInTheControlsMakeTheFileTheyDescribe)
{
    auto sheet = makeSheet();
    setInControls(*sheet);
    build(*sheet);
    const QString pdf = album();
    ASSERT_TRUE(QFile::exists(pdf)) << prompts.texts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(PdfCheck::pageCount(pdf), -1) << "opened without a password";
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(pdf, &report, kOwnerPassword)) << report.toStdString();
    const PdfCheck::Encryption e = PdfCheck::encryption(pdf, kUserPassword);
    ASSERT_TRUE(e.encrypted);
    EXPECT_EQ(e.R, 4);
    EXPECT_EQ(e.streamMethod, QStringLiteral("AESv2"));
    EXPECT_FALSE(e.allowed.value(QStringLiteral("print low resolution"), true));
    EXPECT_FALSE(e.allowed.value(QStringLiteral("extract for any purpose"), true));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("modify other"), false));
    EXPECT_TRUE(e.allowed.value(QStringLiteral("modify annotations"), false));

    const QMap<QString, QString> info = PdfCheck::info(pdf, kUserPassword);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Ferien 2026"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("Ann, \"the\" photographer"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("Αθήνα"));
    EXPECT_EQ(info.value(QStringLiteral("Keywords")), QStringLiteral("sea, sun"));
    ASSERT_EQ(PdfCheck::pageSizes(pdf, kUserPassword), (QList<QSizeF>{QSizeF(595, 842), QSizeF(595, 842)}));

    // Across from top left, 2 x 2 cells between 10 mm margins, 2 % gaps.
    const double margin = 28.3465;
    const double cw = (595 - 2 * margin - 0.02 * 595) / 2;
    const double ch = (842 - 2 * margin - 0.02 * 842) / 2;
    const double centreX[] = {margin + cw / 2, 595 - margin - cw / 2};
    const double centreY[] = {margin + ch / 2, 842 - margin - ch / 2}; // rows from the top
    for (int page = 1; page <= 2; ++page) {
        const QImage rendered = PdfCheck::renderPage(pdf, page, 72, kUserPassword);
        ASSERT_FALSE(rendered.isNull());
        for (int cell = 0; cell < 4; ++cell) {
            const int image = (page - 1) * 4 + cell;
            const QColor seen = rendered.pixelColor(int(centreX[cell % 2]), int(centreY[cell / 2]));
            const QColor expected = image < 6 ? kColours[image] : QColor(Qt::white);
            EXPECT_TRUE(near(seen, expected))
                << "page " << page << " cell " << cell << " " << seen.name().toStdString();
        }
    }
}

TEST_F(SheetBuildTest, NoPasswordStandsInTheClearAnywhere)
{
    auto sheet = makeSheet();
    setInControls(*sheet);
    sheet->SavePDFSettings();
    const QString project = dir.filePath(QStringLiteral("holiday.vmp"));
    CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
    build(*sheet);
    ASSERT_TRUE(QFile::exists(album()));

    QStringList roots{profile.filePath(), project, album()};
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            roots << qEnvironmentVariable(name);
    }
    EXPECT_EQ(FilesHoldingSecrets(roots, {kUserPassword, kOwnerPassword}), QStringList());
}

TEST_F(SheetBuildTest, AProjectFileLoadedIntoAFreshProfileBuildsTheSameBytes)
{
    const QString project = dir.filePath(QStringLiteral("holiday.vmp"));
    {
        auto sheet = makeSheet();
        setInControls(*sheet);
        CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
        build(*sheet);
    }
    const QByteArray first = readFileBytes(album());
    ASSERT_FALSE(first.isEmpty());
    QFile::remove(album());

    TempProfile fresh;
    auto sheet = makeSheet();
    CPDFSettingsFileCommands(*sheet, nullptr).LoadSettings(project);
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("PDF settings load from file successful."));
    build(*sheet);
    EXPECT_EQ(readFileBytes(album()), first);
}

// A project file from another account: its passwords do not decrypt here,
// load empty, and the build refuses rather than writing a weaker file.
TEST_F(SheetBuildTest, PasswordsOfAnotherAccountLoadEmptyAndTheBuildRefuses)
{
    const QString project = dir.filePath(QStringLiteral("theirs.vmp"));
    {
        auto sheet = makeSheet();
        setInControls(*sheet);
        CPDFSettingsFileCommands(*sheet, nullptr).SaveSettings(project);
    }
    QFile::remove(CSettingsKeyStore::KeyFilePath()); // this account's key is not theirs
    TempProfile mine;
    auto sheet = makeSheet();
    CPDFSettingsFileCommands(*sheet, nullptr).LoadSettings(project);
    const SecurityValues security = sheet->GetCommittedSettings().Security;
    EXPECT_EQ(security.UserPasswordEnabled, 1);
    EXPECT_EQ(security.UserPassword, QString());
    EXPECT_EQ(security.OwnerPassword, QString());
    const qsizetype before = prompts.requests().size();
    build(*sheet);
    EXPECT_FALSE(QFile::exists(album()));
    EXPECT_GT(prompts.requests().size(), before); // the job said why
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList());
}
