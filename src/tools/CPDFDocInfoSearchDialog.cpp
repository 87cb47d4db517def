/*
 * Tests the PDF records of a folder listing against the user's terms and copies the hits into a
 * result list. Run lends the dialog a listing for one modal session. OnFind checks that there are
 * terms and calls Match, which either tests the rows at once or, while the listing is still
 * reading, returns and lets a timer call it again. The Find button stays disabled from the click
 * until the match is done or the dialog closes.
 */
#include "tools/CPDFDocInfoSearchDialog.h"

#include "filelists/CDragDropFileListViewForPDFDocInfoFinder.h"
#include "tools/CDocInfoFindOptions.h"
#include "tools/IDocInfoSearchListing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr quint32 kFolderAttribute = 0x10;

std::function<void(CPDFDocInfoSearchDialog&)>& shownHook()
{
    static std::function<void(CPDFDocInfoSearchDialog&)> hook;
    return hook;
}

} // namespace

CPDFDocInfoSearchDialog::CPDFDocInfoSearchDialog(QWidget* parent)
    : QDialog(parent)
    , m_waitForReads(new QTimer(this))
{
    setObjectName(QStringLiteral("CPDFDocInfoSearchDialog"));
    setWindowTitle(Caption());
    BuildLayout();
    m_waitForReads->setInterval(50);
    connect(m_waitForReads, &QTimer::timeout, this, &CPDFDocInfoSearchDialog::Match);
}

CPDFDocInfoSearchDialog::~CPDFDocInfoSearchDialog() = default;

void CPDFDocInfoSearchDialog::SetShownHookForTesting(std::function<void(CPDFDocInfoSearchDialog&)> hook)
{
    shownHook() = std::move(hook);
}

void CPDFDocInfoSearchDialog::BuildLayout()
{
    m_options = new CDocInfoFindOptions(false);
    // Kept from the design, hidden and not used.
    auto* highlight = new QCheckBox(QStringLiteral("&Highlight all items found"), m_options);
    highlight->setObjectName(QStringLiteral("Highlight"));
    highlight->setEnabled(false);
    highlight->hide();

    auto* resultsGroup = new QGroupBox(QStringLiteral("Find Results"));
    m_results = new CDragDropFileListViewForPDFDocInfoFinder;
    auto* resultsLayout = new QVBoxLayout(resultsGroup);
    resultsLayout->addWidget(m_results);

    m_find = new QPushButton(QStringLiteral("&Find"));
    m_find->setObjectName(QStringLiteral("Find"));
    m_find->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("Close"));
    close->setAutoDefault(false);
    connect(m_find, &QPushButton::clicked, this, &CPDFDocInfoSearchDialog::OnFind);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_find);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_options);
    layout->addWidget(resultsGroup, 1);
    layout->addLayout(buttons);
    resize(640, 460);
}

int CPDFDocInfoSearchDialog::Run(IDocInfoSearchListing& listing)
{
    m_listing = &listing;
    m_results->ClearDisplayedItems();
    // A zero timer fires from the event loop, so the hook runs inside exec.
    if (shownHook())
        QTimer::singleShot(0, this, [this] { shownHook()(*this); });
    const int result = exec();
    // The dialog may close during a wait. The timer must stop before m_listing is cleared, or its
    // next tick would have Match use a null pointer; the button is enabled again because that
    // Match never reached its end.
    m_waitForReads->stop();
    m_find->setEnabled(true);
    m_listing = nullptr;
    return result;
}

// A blank phrase keeps the results. While the listing still reads PDF
// information, the match waits for it.
void CPDFDocInfoSearchDialog::OnFind()
{
    if (!m_listing || !m_options->HasTerms())
        return;
    // Keeps a second click from starting another search during the wait.
    m_find->setEnabled(false);
    Match();
}

void CPDFDocInfoSearchDialog::Match()
{
    if (m_listing->IsReadingPdfInfo()) {
        // Starting a running QTimer restarts it, so each tick that still finds reading going on
        // sets up the next look 50 ms later.
        m_waitForReads->start();
        return;
    }
    m_waitForReads->stop();
    // Read after the wait, so changes made to the terms meanwhile count.
    const CDocInfoSearchTerms terms = m_options->Terms();
    std::vector<DragDropFileItem> matches;
    for (int row : m_listing->GetPDFItemIndexes()) {
        const DragDropFileItem& item = m_listing->GetFolderItem(row);
        // The folder bit is tested apart from the name, so a folder called "a.pdf" is left out:
        // attributes 0x11 & 0x10 give 0x10, not zero.
        const bool pdfFile = !(item.Attributes & kFolderAttribute) && CDocInfoSearchTerms::IsPdfFileName(item.FileName);
        if (pdfFile && terms.MatchesSearchTerms(item))
            matches.push_back(item);
    }
    // An identity order, 0, 1, 2 for three matches, keeps the rows in listing order.
    std::vector<int> order(matches.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    m_results->ClearDisplayedItems();
    m_results->SetItemsFromVector(matches, order);
    m_find->setEnabled(true);
}
