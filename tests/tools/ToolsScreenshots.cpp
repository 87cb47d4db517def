// Pictures of the PDF tools window for review (scripts/screenshots): the
// four pages with files, their options dialogs, a merge's progress and its
// password question.

#include "engine/ui/COwnerPasswordDialog.h"
#include "filelists/CFileListModel.h"
#include "Screenshots.h"
#include "ToolPageFixture.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolProgressDialog.h"
#include "tools/CPDFToolSourceList.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

namespace {

using Page = CPDFToolsPropertySheet::Page;

class ToolsScreenshots : public ToolPageFixture
{
public:
    void SetUp() override
    {
        Screenshots::requireFolder();
        ToolPageFixture::SetUp();
        sheet->resize(760, 600);
    }
    void fill(CPDFToolPage& tool)
    {
        // Scan.pdf is written last, so its presence means all three exist. A test that fills four
        // pages therefore makes the files once and reuses them.
        if (!QFileInfo::exists(src + QStringLiteral("/Scan.pdf"))) {
            makePdf(QStringLiteral("Annual Report.pdf"), 12);
            makePdf(QStringLiteral("Invoice 2026-11.pdf"), 2);
            makePdf(QStringLiteral("Scan.pdf"), 1);
        }
        addFiles(tool, {src + QStringLiteral("/Annual Report.pdf"), src + QStringLiteral("/Invoice 2026-11.pdf"),
                        src + QStringLiteral("/Scan.pdf")});
        setDestination(tool, QStringLiteral("Combined"), out);
        // The PDF columns are read in the background.
        auto* list = static_cast<CPDFToolSourceList*>(tool.GetSourceFileListView());
        // addFiles waits for the rows alone; their page counts come later, and a picture taken too
        // soon would show blank cells. A list without rows passes at once.
        EXPECT_TRUE(QTest::qWaitFor(
            [list] {
                for (int row = 0; row < list->Model()->rowCount(); ++row) {
                    if (list->Model()->Item(row).PageCountText.isEmpty())
                        return false;
                }
                return true;
            },
            5000));
    }
};

TEST_F(ToolsScreenshots, PagesAndOptions)
{
    // Indexed by page value, so the order here has to follow the enum, starting at 0.
    const char* names[] = {"tools-merger", "tools-splitter", "tools-extractor", "tools-remover"};
    for (int which = Page::MergerPage; which <= Page::PageRemoverPage; ++which) {
        CPDFToolPage& tool = page(Page(which));
        fill(tool);
        if (auto* naming = tool.findChild<QComboBox*>(QStringLiteral("naming"));
            naming && which == Page::PageRemoverPage) {
            // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user,
            // so the signal is sent by hand for the page to react to it.
            naming->setCurrentIndex(1);
            emit naming->activated(1);
        }
        sheet->ShowPage(Page(which));
        Screenshots::save(sheet.get(), QString::fromLatin1(names[which]));
        // The options dialog has to open without blocking, since its picture is taken after the
        // click returns. Cancel then closes it before the next page is shown.
        click(&tool, "options");
        Screenshots::save(tool.GetOptionsDialog(), QString::fromLatin1(names[which]) + QStringLiteral("-options"));
        click(tool.GetOptionsDialog(), "cancel");
    }
    sheet->ShowPage(Page::DocInfoFinderPage);
    Screenshots::save(sheet.get(), QStringLiteral("tools-finder-empty"));
}

// The window as the Tools menu first opens it, then on a screen of 800 by 600.
TEST_F(ToolsScreenshots, OpeningSizeOnEveryPage)
{
    // A window of its own, because SetUp has already resized the shared one to 760 by 600 and its
    // opening size is lost.
    CPDFToolsPropertySheet opened;
    const char* names[] = {"merger", "splitter", "extractor", "remover", "finder"};
    for (int which = Page::MergerPage; which <= Page::DocInfoFinderPage; ++which) {
        opened.ShowPage(Page(which));
        Screenshots::save(&opened, QStringLiteral("tools-opening-%1").arg(QLatin1String(names[which])));
    }
    // boundedTo takes the smaller value of each dimension and so never enlarges: 1000 by 560 would
    // become 800 by 560.
    opened.resize(opened.size().boundedTo(QSize(800, 600)));
    for (int which = Page::MergerPage; which <= Page::DocInfoFinderPage; ++which) {
        opened.ShowPage(Page(which));
        Screenshots::save(&opened, QStringLiteral("tools-800x600-%1").arg(QLatin1String(names[which])));
    }
    opened.hide();
}

TEST_F(ToolsScreenshots, ProgressAndPasswordQuestion)
{
    CPDFToolPage& merger = page(Page::MergerPage);
    addFiles(merger, {makePdf(QStringLiteral("First part.pdf"), 3),
                      makeLockedPdf(QStringLiteral("Locked contract.pdf"), 2, QStringLiteral("secret"), true)});
    setDestination(merger, QStringLiteral("Combined"), out);
    // Filled in by the hook once the job's dialog starts. Both lambdas capture it by reference, so
    // the password callback sees the dialog and not the null of this moment.
    CPDFToolProgressDialog* progress = nullptr;
    CPDFToolProgressDialog::SetStartedHookForTesting([&](CPDFToolProgressDialog& dialog) { progress = &dialog; });
    // Runs while the question is up and before "secret" is typed, so the progress dialog is
    // pictured in mid-job and the question with its fields not yet filled in.
    answerPasswordQuestions(QStringLiteral("secret"), [&] {
        Screenshots::save(progress, QStringLiteral("tools-progress-merger"));
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<COwnerPasswordDialog*>(widget) && widget->isVisible())
                Screenshots::save(widget, QStringLiteral("tools-password-question"));
        }
    });
    // Hook and password handler must both be in place by now, as this click starts the merge that
    // needs them.
    click(&merger, "startAll");
    // The hook refers to the local `progress`, so it must be removed before this test returns, or
    // a later job would write through a dangling reference.
    CPDFToolProgressDialog::SetStartedHookForTesting(nullptr);
}

} // namespace
