/*
 * Tests the file dialog that takes classic filter strings and flags, mostly with a scripted runner
 * in place of the real chooser. DoModal turns the dialog's settings into a request, the script
 * notes it and gives a prepared answer, and the tests then read the result, the paths and the
 * state of the owner window. One test instead sets up the program's own chooser from such a
 * request and reads its list. A script has to exist before the dialog is run, since it is the
 * current runner only during its lifetime.
 */
#include "controls/dialogs/CKvFileDialog.h"

#include "controls/dialogs/CCommonDialogRunner.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "EventWait.h"
#include "TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Answers the file chooser, noting the request and the owner's state.
class ScriptedFiles : public CCommonDialogRunner
{
public:
    // The owner is only watched, not owned, and has to outlive the script. It may be null when a
    // test does not look at the owner's state.
    explicit ScriptedFiles(FileAnswer answer, QWidget* owner = nullptr)
        : m_answer(std::move(answer))
        , m_owner(owner)
    {
        setCurrent(this);
    }
    ~ScriptedFiles() override { setCurrent(nullptr); }

    FolderAnswer ChooseFolder(CFolderDialog&) override { return {}; }
    FileAnswer ChooseFiles(const FileRequest& r) override
    {
        request = r;
        // Read while the dialog waits for its answer, the one moment at which the owner should be
        // disabled. Without an owner this is false as well, so it means something only when one
        // was given.
        ownerEnabledMeanwhile = m_owner && m_owner->isEnabled();
        return m_answer;
    }

    FileRequest request;
    bool ownerEnabledMeanwhile = true;

private:
    FileAnswer m_answer;
    QWidget* m_owner;
};

// Pairs of label and patterns, parted by single bars and ended by a double one.
const QString kPdfFilter = QStringLiteral("PDF files (*.pdf)|*.pdf|All files (*.*)|*.*||");

class CKvFileDialogTest : public ::testing::Test
{
protected:
    // A widget has the keyboard focus only in an active window, so the window must be active
    // before the field is focused; otherwise the later check of hasFocus() would fail whatever the
    // dialog did. The window owns the layout and the field.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kEventWaitMs));
        field->setFocus();
    }

    QWidget window;
    QLineEdit* field = nullptr;
};

} // namespace

TEST_F(CKvFileDialogTest, TheOwnerIsDisabledMeanwhileAndTheFocusComesBack)
{
    // Run for OK and for Cancel, because the owner and the focus have to be restored either way.
    // Each turn makes its own script, which is gone before the next one registers.
    for (bool accepted : {true, false}) {
        ScriptedFiles script({accepted, accepted ? QStringList{QStringLiteral("/srv/a.pdf")} : QStringList()}, &window);
        CKvFileDialog dialog(true, QStringLiteral("pdf"), QString(), 0x81204, kPdfFilter, &window);
        EXPECT_EQ(dialog.DoModal(), accepted ? 1 : 2);
        EXPECT_FALSE(script.ownerEnabledMeanwhile);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(dialog.GetResultPath(), accepted ? QStringLiteral("/srv/a.pdf") : QString());
    }
}

TEST_F(CKvFileDialogTest, AnOwnerThatWasDisabledStaysDisabled)
{
    QWidget other;
    other.setEnabled(false);
    ScriptedFiles script({true, {QStringLiteral("/srv/a.pdf")}});
    CKvFileDialog dialog(true, QString(), QString(), 0, kPdfFilter, &window);
    // This widget was disabled before the dialog ran, so enabling it afterwards would change a
    // state the dialog did not set. The parent window was enabled and has to be so again.
    dialog.SetDisabledOwner(&other);
    dialog.DoModal();
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(CKvFileDialogTest, SeveralFilesAreWalkedInTurnAndTheResultIsTheirFolder)
{
    ScriptedFiles script({true, {QStringLiteral("/srv/in/a.jpg"), QStringLiteral("/srv/in/b.png")}});
    CKvFileDialog dialog(true, QString(), QString(), 0x81204, QStringLiteral("Images|*.jpg;*.png||"), &window);
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(script.request.open);
    EXPECT_TRUE(script.request.multipleFiles);
    // With several files chosen the result is the folder they share, not the first file; the files
    // themselves come from the walk below.
    EXPECT_EQ(dialog.GetResultPath(), QStringLiteral("/srv/in"));
    QStringList walked;
    // The loop has no step of its own: GetNextPathName moves the position on and sets it to 0
    // after the last path, which ends the walk.
    for (int position = dialog.GetStartPosition(); position != 0;)
        walked.append(dialog.GetNextPathName(position));
    EXPECT_EQ(walked, (QStringList{QStringLiteral("/srv/in/a.jpg"), QStringLiteral("/srv/in/b.png")}));
}

TEST_F(CKvFileDialogTest, ASaveDialogAsksBeforeOverwritingOnlyWhenTold)
{
    ScriptedFiles script({false, {}});
    CKvFileDialog save(false, QStringLiteral("vmp"), QStringLiteral("project.vmp"), CKvFileDialog::OFN_OVERWRITEPROMPT,
                       QStringLiteral("Project files (*.vmp)|*.vmp||"), &window);
    save.DoModal();
    EXPECT_FALSE(script.request.open);
    EXPECT_TRUE(script.request.confirmOverwrite);
    EXPECT_EQ(script.request.fileName, QStringLiteral("project.vmp"));
    EXPECT_EQ(script.request.defaultSuffix, QStringLiteral("vmp"));
    // After a cancelled dialog the walk has nothing to give, so it starts at its end mark.
    EXPECT_EQ(save.GetStartPosition(), 0);
}

struct FilterCase {
    const char* name;
    const char* filter;
    QStringList expected;
};

class CKvFileDialogFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(CKvFileDialogFilterTest, ClassicFiltersBecomeQtFilters)
{
    EXPECT_EQ(CKvFileDialog::NameFilters(QString::fromUtf8(GetParam().filter)), GetParam().expected);
}

// Patterns are split at semicolons, trimmed and joined by blanks: "*.jpg;*.jpeg; *.png" gives
// "(*.jpg *.jpeg *.png)". They replace a list already in the label, so "TIFF (*.tif)" ends as
// "TIFF (*.tif *.tiff)". "*.*" becomes "*", which also takes names without a dot.
INSTANTIATE_TEST_SUITE_P(
    Table, CKvFileDialogFilterTest,
    ::testing::Values(
        FilterCase{"Pdf", "PDF files (*.pdf)|*.pdf||", {QStringLiteral("PDF files (*.pdf)")}},
        FilterCase{"AllFiles", "All files (*.*)|*.*||", {QStringLiteral("All files (*)")}},
        FilterCase{"SeveralPatterns", "Images|*.jpg;*.jpeg; *.png||", {QStringLiteral("Images (*.jpg *.jpeg *.png)")}},
        FilterCase{"TwoPairs",
                   "PDF (*.pdf)|*.pdf|TIFF (*.tif)|*.tif;*.tiff||",
                   {QStringLiteral("PDF (*.pdf)"), QStringLiteral("TIFF (*.tif *.tiff)")}},
        FilterCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CKvFileDialogQtTest, TheProgramsDialogMatchesTypesWithoutRegardToCase)
{
    TempDir dir;
    dir.writeFile(QStringLiteral("SCAN.PDF"), "%PDF-1.4\n");
    dir.writeFile(QStringLiteral("lower.pdf"), "%PDF-1.4\n");
    dir.writeFile(QStringLiteral("notes.txt"), "x");
    CCommonDialogRunner::FileRequest request;
    request.directory = dir.path();
    request.nameFilters = CKvFileDialog::NameFilters(kPdfFilter);
    // The chooser is set up from the request and shown without DoModal, so the test can read its
    // list directly.
    CStallSafeFileDialog chooser(nullptr, QString(), dir.path());
    CCommonDialogRunner::ConfigureFileDialog(chooser, request);
    chooser.show();

    const auto* list = chooser.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    QStringList names;
    // The list may fill after show(), so it is read afresh until two names are there. Waiting for
    // at least two lets an unwanted third name reach the comparison below and be printed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            names.clear();
            for (int row = 0; row < list->model()->rowCount(); ++row)
                names.append(list->model()->index(row, 0).data().toString());
            return names.size() >= 2;
        },
        kEventWaitMs));
    // The sort goes by character code, which puts the capitals of "SCAN.PDF" before "lower.pdf".
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("SCAN.PDF"), QStringLiteral("lower.pdf")}));
}

TEST(CKvFileDialogOfferedTest, CentringAndTheDocumentPrompts)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    CKvFileDialog::CenterWindow(&window);
    // One pixel either way is allowed, since the centre of an even width is rounded.
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - window.screen()->geometry().center().x()), 1);

    ScriptedFiles script({true, {QStringLiteral("/srv/out/file.dat")}});
    // Built as an open dialog, yet PromptForFileName has to ask for a save, with the flags of the
    // call and not those given here. The name goes in as a suggestion and comes back as the chosen
    // path.
    CKvFileDialog dialog(true, QString(), QString(), 0, QString(), &window);
    QString name = QStringLiteral("file.dat");
    EXPECT_TRUE(dialog.PromptForFileName(name, QStringLiteral("Save As"), CKvFileDialog::OFN_OVERWRITEPROMPT | 0x1));
    EXPECT_EQ(name, QStringLiteral("/srv/out/file.dat"));
    EXPECT_FALSE(script.request.open);
    EXPECT_TRUE(script.request.confirmOverwrite);
    EXPECT_EQ(dialog.SaveDocumentAs(name, true), 0);
}
