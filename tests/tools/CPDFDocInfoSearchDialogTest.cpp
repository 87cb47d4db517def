/*
 * Drives the search dialog over a fake listing held in memory. A test passes its steps to open(),
 * which hooks them into the moment the dialog shows, runs the dialog and presses Close after them;
 * within the steps, find() fills in the controls and presses Find, and shown() reads the names in
 * the result list. The listing and the dialog belong to the fixture, so a test can change the rows
 * during a search or open the same dialog twice.
 */
#include "tools/CPDFDocInfoSearchDialog.h"

#include "EventWait.h"
#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "filelists/CFileListModel.h"
#include "tools/IDocInfoSearchListing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

DragDropFileItem record(const char* name, const char* title, const char* author, quint32 attributes = 0)
{
    DragDropFileItem item;
    item.FileName = QString::fromUtf8(name);
    item.FullPath = QStringLiteral("/folder/") + item.FileName;
    item.Attributes = attributes;
    item.Title = QString::fromUtf8(title);
    item.Author = QString::fromUtf8(author);
    item.PageCountText = QStringLiteral("1");
    item.SecurityText = QStringLiteral("Unprotected");
    return item;
}

// A folder listing in its display order (not sorted by name). Every row is
// offered, so the dialog's own test of folders and extensions shows.
class FakeListing : public IDocInfoSearchListing
{
public:
    // Offers each row by its index, 0 to 5 for the rows below, with no filter.
    std::vector<int> GetPDFItemIndexes() const override
    {
        std::vector<int> rows(items.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        return rows;
    }
    const DragDropFileItem& GetFolderItem(int row) const override { return items.at(static_cast<size_t>(row)); }
    bool IsReadingPdfInfo() const override { return reading; }

    // zeta.pdf stands before alpha.pdf, so a result sorted by name would show. notes.txt has the
    // title and author of zeta.pdf, so only its extension can keep it out. Tests refer to beta.pdf
    // as items[5]: keep it at that place.
    std::vector<DragDropFileItem> items{
        record("zeta.pdf", "Annual Report", "Ann"),    record("alpha.pdf", "report draft", "Bob"),
        record("notes.txt", "Annual Report", "Ann"),   record("reports.pdf", "", "", 0x10),
        record("MIXED.PDF", "Reporting tools", "ann"), record("beta.pdf", "Budget", "Carl")};
    bool reading = false;
};

class SearchDialogTest : public ::testing::Test
{
public:
    // The hook is static and would outlast the test, with steps that refer to its locals.
    // TearDown() runs after a failed assertion too.
    void TearDown() override { CPDFDocInfoSearchDialog::SetShownHookForTesting(nullptr); }

    // Opens the dialog over the listing, runs `steps` while it shows, closes it.
    void open(const std::function<void(CPDFDocInfoSearchDialog&)>& steps)
    {
        // The hook keeps its own copy of the steps. A failed ASSERT in them returns from the steps
        // alone, so Close is still pressed.
        CPDFDocInfoSearchDialog::SetShownHookForTesting([steps](CPDFDocInfoSearchDialog& shown) {
            steps(shown);
            shown.findChild<QPushButton*>(QStringLiteral("Close"))->click();
        });
        dialog.Run(listing);
    }
    // Sets all four controls on each call, so nothing is left over from an earlier find, and only
    // then presses Find.
    static void find(CPDFDocInfoSearchDialog& d, const QString& phrase, int field, bool matchCase, bool wholeWord)
    {
        d.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->setText(phrase);
        d.findChild<QComboBox*>(QStringLiteral("FieldType"))->setCurrentIndex(field);
        d.findChild<QCheckBox*>(QStringLiteral("MatchCase"))->setChecked(matchCase);
        d.findChild<QCheckBox*>(QStringLiteral("WholeWord"))->setChecked(wholeWord);
        d.findChild<QPushButton*>(QStringLiteral("Find"))->click();
    }
    QStringList shown() const
    {
        QStringList names;
        for (const DragDropFileItem* item : dialog.ResultList()->GetDisplayVector())
            names << item->FileName;
        return names;
    }

    // Declared before the dialog and so destroyed after it: the dialog never outlives the rows it
    // was run over.
    FakeListing listing;
    CPDFDocInfoSearchDialog dialog;
};

// One search and the names it should show, in order. In the cases below, field 0 finds by author
// and field 1 by title.
struct SearchCase {
    const char* name;
    const char* phrase;
    int field;
    bool matchCase;
    bool wholeWord;
    QStringList found;
};

// Lets GoogleTest print a case by its name when it fails, instead of the bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchDialogFindTest : public SearchDialogTest, public ::testing::WithParamInterface<SearchCase>
{
};

// Folders and files whose extension is not ".pdf" are never tested; the
// results come in listing order.
TEST_P(SearchDialogFindTest, ShowsTheMatchingPdfFilesInListingOrder)
{
    const SearchCase& c = GetParam();
    open([&](CPDFDocInfoSearchDialog& d) {
        find(d, QString::fromUtf8(c.phrase), c.field, c.matchCase, c.wholeWord);
        EXPECT_EQ(shown(), c.found);
    });
}

// Without options, "report" is found in any case and inside words, so "Reporting tools" counts;
// WholeWord drops it, and MatchCase with "Report" drops "report draft". Without WholeWord one of
// several words is enough: "budget draft" finds "report draft" and "Budget". With it the phrase
// must be there as a whole, so "annual report" leaves out "report draft".
INSTANTIATE_TEST_SUITE_P(
    Listing, SearchDialogFindTest,
    ::testing::Values(SearchCase{"OneWord", "report", 1, false, false, {"zeta.pdf", "alpha.pdf", "MIXED.PDF"}},
                      SearchCase{"TwoWords", "budget draft", 1, false, false, {"alpha.pdf", "beta.pdf"}},
                      SearchCase{"MatchCase", "Report", 1, true, false, {"zeta.pdf", "MIXED.PDF"}},
                      SearchCase{"WholeWord", "report", 1, false, true, {"zeta.pdf", "alpha.pdf"}},
                      SearchCase{"WholeWordPhrase", "annual report", 1, false, true, {"zeta.pdf"}},
                      SearchCase{"Author", "ann", 0, false, false, {"zeta.pdf", "MIXED.PDF"}},
                      SearchCase{"NoMatch", "nothing", 1, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three results are there before the blank search, so a search that cleared the list would show.
// "budget" then leaves beta.pdf alone, which proves that results are not added to the old ones.
TEST_F(SearchDialogTest, BlankPhraseKeepsTheResultsAndAFindReplacesThem)
{
    open([&](CPDFDocInfoSearchDialog& d) {
        find(d, QStringLiteral("report"), 1, false, false);
        ASSERT_EQ(shown().size(), 3);
        find(d, QStringLiteral("   "), 1, false, false);
        EXPECT_EQ(shown().size(), 3);
        find(d, QStringLiteral("budget"), 1, false, false);
        EXPECT_EQ(shown(), QStringList{"beta.pdf"});
    });
}

// Runs the same dialog object twice. The first search matches "Annual Report", so the list has
// something to lose by the second opening, and the options differ from those of an empty form.
TEST_F(SearchDialogTest, ReopeningKeepsTheOptionsWithAnEmptyList)
{
    open([&](CPDFDocInfoSearchDialog& d) { find(d, QStringLiteral("Report"), 1, true, true); });
    open([&](CPDFDocInfoSearchDialog& d) {
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("FindWhat"))->text(), QStringLiteral("Report"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("FieldType"))->currentIndex(), 1);
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("MatchCase"))->isChecked());
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("WholeWord"))->isChecked());
    });
}

// The listing reads PDF information in the background: Find waits for
// those reads, then matches what they read.
TEST_F(SearchDialogTest, FindWaitsForTheListingsReads)
{
    // The listing says it is still reading and the title of beta.pdf is blank, so a search that
    // did not wait would find nothing.
    listing.reading = true;
    listing.items[5].Title.clear();
    open([&](CPDFDocInfoSearchDialog& d) {
        find(d, QStringLiteral("budget"), 1, false, false);
        EXPECT_TRUE(shown().isEmpty());
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("Find"))->isEnabled());
        // The title is filled in before the reading is declared over; the other way round, the
        // search could run on the blank title.
        listing.items[5].Title = QStringLiteral("Budget");
        listing.reading = false;
        // Waiting here lets the event loop run, so the dialog can notice that the reads have
        // ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown().isEmpty(); }, kEventWaitMs));
        EXPECT_EQ(shown(), QStringList{"beta.pdf"});
    });
}

TEST_F(SearchDialogTest, DropsAreIgnored)
{
    open([&](CPDFDocInfoSearchDialog& d) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
        // Both the dialog and the list's viewport are tried, since a drop goes to the widget under
        // the pointer. Each gets the enter event before the drop, as in a real drag. No search was
        // run, so any row shown would come from the drop.
        for (QWidget* target : {static_cast<QWidget*>(&d), d.ResultList()->ListCtrl()->viewport()}) {
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
        }
        EXPECT_TRUE(shown().isEmpty());
    });
}

} // namespace
