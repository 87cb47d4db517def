#include "CPDFDocInfoSearchDialog.h"

#include "CDocInfoSearchTerms.h"
#include "CDragDropFileListViewForPDFDocInfoFinder.h"
#include "IDocInfoSearchListing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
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

QCheckBox* checkBox(const char* name, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    return box;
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
    m_field = new QComboBox;
    m_field->setObjectName(QStringLiteral("FieldType"));
    m_field->addItems({QStringLiteral("PDF Document Info - Author"), QStringLiteral("PDF Document Info - Title"),
                       QStringLiteral("PDF Document Info - Subject"), QStringLiteral("PDF Document Info - Keywords")});
    m_phrase = new QLineEdit;
    m_phrase->setObjectName(QStringLiteral("FindWhat"));
    m_matchCase = checkBox("MatchCase", "Match &case");
    m_wholeWord = checkBox("WholeWord", "Match &whole word only");
    m_highlight = checkBox("Highlight", "&Highlight all items found");
    m_highlight->setEnabled(false);
    m_highlight->hide();

    auto* options = new QGroupBox(QStringLiteral("Find Options"));
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel(QStringLiteral("Field type:")), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Find what:")), 1, 0);
    grid->addWidget(m_phrase, 1, 1);
    grid->addWidget(m_matchCase, 0, 2);
    grid->addWidget(m_wholeWord, 1, 2);
    grid->addWidget(m_highlight, 2, 2);
    grid->setColumnStretch(1, 1);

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
    layout->addWidget(options);
    layout->addWidget(resultsGroup, 1);
    layout->addLayout(buttons);
    resize(640, 460);
}

int CPDFDocInfoSearchDialog::Run(IDocInfoSearchListing& listing)
{
    m_listing = &listing;
    m_results->ClearDisplayedItems();
    if (shownHook())
        QTimer::singleShot(0, this, [this] { shownHook()(*this); });
    const int result = exec();
    m_waitForReads->stop();
    m_find->setEnabled(true);
    m_listing = nullptr;
    return result;
}

// A blank phrase keeps the results. While the listing still reads PDF
// information, the match waits for it.
void CPDFDocInfoSearchDialog::OnFind()
{
    if (!m_listing || CDocInfoSearchTerms::BuildSearchTerms(m_phrase->text(), m_wholeWord->isChecked()).isEmpty())
        return;
    m_find->setEnabled(false);
    Match();
}

void CPDFDocInfoSearchDialog::Match()
{
    if (m_listing->IsReadingPdfInfo()) {
        m_waitForReads->start();
        return;
    }
    m_waitForReads->stop();
    const CDocInfoSearchTerms terms(m_phrase->text(), m_field->currentIndex(), m_matchCase->isChecked(),
                                    m_wholeWord->isChecked());
    std::vector<DragDropFileItem> matches;
    for (int row : m_listing->GetPDFItemIndexes()) {
        const DragDropFileItem& item = m_listing->GetFolderItem(row);
        const bool pdfFile = !(item.Attributes & kFolderAttribute) && CDocInfoSearchTerms::IsPdfFileName(item.FileName);
        if (pdfFile && terms.MatchesSearchTerms(item))
            matches.push_back(item);
    }
    std::vector<int> order(matches.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    m_results->ClearDisplayedItems();
    m_results->SetItemsFromVector(matches, order);
    m_find->setEnabled(true);
}
