/*
 * Runs one finder search behind a modal dialog and shows how far it has got. Run resets the relay,
 * creates the search and queues its start, then blocks in exec; the relay's signals refresh the
 * labels and bars and pass each batch of results to the caller's list. The search's finished
 * signal leads to Finish, which shows the closing message and accepts the dialog. Cancel, Escape
 * and the close box ask the search to stop and leave the dialog open until that signal arrives.
 */
#include "tools/CPDFDocInfoFinderProgressDialog.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/ProgressBarPaint.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use and shared by all dialogs; while it is empty, Run
// skips the call.
std::function<void(CDocInfoFinderSearch&)>& searchSetup()
{
    static std::function<void(CDocInfoFinderSearch&)> setup;
    return setup;
}

std::function<void(CPDFDocInfoFinderProgressDialog&)>& startedHook()
{
    static std::function<void(CPDFDocInfoFinderProgressDialog&)> hook;
    return hook;
}

// A label that shows a long path or name shortened in its middle.
class CElidedLabel : public QLabel
{
public:
    explicit CElidedLabel(const char* name)
    {
        setObjectName(QString::fromLatin1(name));
        setMinimumWidth(320);
        // Ignoring the width hint keeps a long path from widening the dialog; the minimum width
        // keeps the label from shrinking away.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void SetFullText(const QString& text)
    {
        // The texts arrive as one set, so a path that has not changed skips the new tooltip and
        // elision.
        if (text == m_full)
            return;
        m_full = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // A new width needs a new cut, made from m_full because the text on show may already have
        // lost its middle.
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, width())); }
    QString m_full;
};

// Keeps the value inside the range: 7 done of 5 shows as 5 of 5. A negative count becomes 0, which
// also keeps the upper bound given to std::clamp from falling below the lower one.
void setBar(QProgressBar* bar, int done, int count)
{
    SetProgressRange(*bar, 0, std::max(count, 0));
    SetProgressValue(*bar, std::clamp(done, 0, std::max(count, 0)));
}

} // namespace

CPDFDocInfoFinderProgressDialog::CPDFDocInfoFinderProgressDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPDFDocInfoFinderProgressDialog"));
    setWindowTitle(Caption());
    setModal(true);
    BuildLayout();
    connect(&m_relay, &CFinderProgressRelay::textsChanged, this, &CPDFDocInfoFinderProgressDialog::ShowTexts);
    // The relay lives as long as the dialog, so it is connected once here, while the list belongs
    // to one Run. Outside a Run m_results is null and both result handlers do nothing.
    connect(&m_relay, &CFinderProgressRelay::resultsCleared, this, [this] {
        if (m_results)
            m_results->ClearResults();
    });
    connect(&m_relay, &CFinderProgressRelay::resultsAdded, this, [this](const QList<DragDropFileItem>& items) {
        if (m_results)
            m_results->AppendResults(items);
    });
}

CPDFDocInfoFinderProgressDialog::~CPDFDocInfoFinderProgressDialog() = default;

void CPDFDocInfoFinderProgressDialog::SetSearchSetupForTesting(std::function<void(CDocInfoFinderSearch&)> setup)
{
    searchSetup() = std::move(setup);
}

void CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting(
    std::function<void(CPDFDocInfoFinderProgressDialog&)> hook)
{
    startedHook() = std::move(hook);
}

void CPDFDocInfoFinderProgressDialog::BuildLayout()
{
    m_folder = new CElidedLabel("CurrentFolder");
    m_file = new CElidedLabel("CurrentFile");
    m_folderBar = new QProgressBar;
    m_folderBar->setObjectName(QStringLiteral("FolderProgress"));
    m_fileBar = new QProgressBar;
    m_fileBar->setObjectName(QStringLiteral("FileProgress"));
    for (QProgressBar* bar : {m_folderBar, m_fileBar}) {
        bar->setTextVisible(false);
        // With minimum and maximum both 0, Qt treats a bar as busy, its length not yet known.
        bar->setRange(0, 0);
        bar->setValue(0);
        bar->setMaximumHeight(16);
    }
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("TotalFiles"));
    m_found = new QLabel;
    m_found->setObjectName(QStringLiteral("Found"));

    auto* folders = new QGroupBox(QStringLiteral("Analyzing Folders"));
    auto* folderLayout = new QVBoxLayout(folders);
    folderLayout->addWidget(m_folder);
    folderLayout->addWidget(m_folderBar);

    auto* files = new QGroupBox(QStringLiteral("Analyzing Files"));
    auto* fileLayout = new QGridLayout(files);
    fileLayout->addWidget(m_file, 0, 0, 1, 4);
    fileLayout->addWidget(m_fileBar, 1, 0, 1, 4);
    fileLayout->addWidget(new QLabel(QStringLiteral("Total Files:")), 2, 0);
    fileLayout->addWidget(m_total, 2, 1);
    fileLayout->addWidget(new QLabel(QStringLiteral("Found:")), 2, 2);
    fileLayout->addWidget(m_found, 2, 3);
    fileLayout->setColumnStretch(1, 1);
    fileLayout->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* text;
        void (CPDFDocInfoFinderProgressDialog::*slot)();
    } items[] = {{"Pause", "&Pause", &CPDFDocInfoFinderProgressDialog::OnPause},
                 {"Continue", "&Continue", &CPDFDocInfoFinderProgressDialog::OnContinue},
                 {"Cancel", "Ca&ncel", &CPDFDocInfoFinderProgressDialog::OnCancel}};
    for (const auto& item : items) {
        auto* button = new QPushButton(QString::fromLatin1(item.text));
        button->setObjectName(QString::fromLatin1(item.name));
        button->setAutoDefault(false);
        // With autoDefault off, moving the focus to another button does not change the default, so
        // Enter presses Pause and not Cancel.
        button->setDefault(item.slot == &CPDFDocInfoFinderProgressDialog::OnPause);
        connect(button, &QPushButton::clicked, this, item.slot);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folders);
    layout->addWidget(files);
    layout->addLayout(buttons);
}

bool CPDFDocInfoFinderProgressDialog::Run(const DocInfoFinderRequest& request,
                                          CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults& results)
{
    m_results = &results;
    m_cancelled = false;
    // Reset and shown before the new search exists, so a second Run opens with the relay's
    // starting texts.
    m_relay.Reset();
    ShowTexts(m_relay.Texts());
    m_search = std::make_unique<CDocInfoFinderSearch>(m_relay);
    if (searchSetup())
        searchSetup()(*m_search);
    // Connected anew in each Run, because the connection goes when the search is destroyed.
    connect(m_search.get(), &CDocInfoFinderSearch::finished, this, &CPDFDocInfoFinderProgressDialog::Finish);
    // The workers start once the dialog shows.
    QMetaObject::invokeMethod(
        this,
        [this, request] {
            // The call sits in the event queue until exec processes it, so Finish cannot call
            // accept before there is a modal loop to end. The request is captured by value for the
            // same delay.
            m_search->Start(request);
            if (startedHook())
                startedHook()(*this);
        },
        Qt::QueuedConnection);
    // Ends through accept in Finish, since reject and closeEvent only ask for a cancel. The search
    // is destroyed after this returns and not in Finish, which is called through the search's own
    // signal.
    exec();
    // Every turn's results have been delivered before the search ended.
    m_search.reset();
    m_results = nullptr;
    return m_cancelled;
}

void CPDFDocInfoFinderProgressDialog::ShowTexts(const FinderProgressTexts& texts)
{
    // The casts hold because BuildLayout makes both labels as CElidedLabel, a type local to this
    // source that the header can name only as QLabel.
    static_cast<CElidedLabel*>(m_folder)->SetFullText(texts.Folder);
    static_cast<CElidedLabel*>(m_file)->SetFullText(texts.File);
    // An unset total leaves the label blank, so "not known yet" differs from a total of 0.
    m_total->setText(texts.TotalFiles ? QString::number(*texts.TotalFiles) : QString());
    m_found->setText(QString::number(texts.Found));
    setBar(m_folderBar, texts.FoldersDone, texts.FolderCount);
    setBar(m_fileBar, texts.FilesDone, texts.FileCount);
}

// Shows the relay's latest texts first, as a coalesced update may still be waiting when the search
// ends. The dialog is accepted after the message is answered, so the final figures stay visible
// behind it.
void CPDFDocInfoFinderProgressDialog::Finish(bool cancelled)
{
    m_cancelled = cancelled;
    ShowTexts(m_relay.Texts());
    MessageRequest request;
    request.text = cancelled ? CancelledText() : DoneText();
    request.caption = Caption();
    request.icon = MessageIcon::Information;
    CMessageBox::Show(this, request);
    accept();
}

void CPDFDocInfoFinderProgressDialog::OnPause()
{
    // There is a search only during Run; outside it the three buttons do nothing.
    if (m_search)
        m_search->Pause();
}

void CPDFDocInfoFinderProgressDialog::OnContinue()
{
    if (m_search)
        m_search->Continue();
}

void CPDFDocInfoFinderProgressDialog::OnCancel()
{
    if (m_search)
        m_search->Cancel();
}

// Escape arrives here. QDialog::reject is not called, because closing now would end exec while the
// search still runs.
void CPDFDocInfoFinderProgressDialog::reject()
{
    OnCancel();
}

void CPDFDocInfoFinderProgressDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; Finish closes it once the search has stopped.
    event->ignore();
    OnCancel();
}
