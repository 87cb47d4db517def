/*
 * Collects the sources and destination of a PDF job, checks them and runs the job behind a modal
 * sequence. StartJob copies the fields into m_destination, ValidateJob tests sources, disk and
 * page list, and RunProgressDialog hands the page itself to the job, which reads it back through
 * GetSourceItems and GetToolJobOptions. The disk checks run on workers while a nested event loop
 * keeps the window alive, so a counter shared by the pages turns away further starts during that
 * wait. The options dialog and the job both report through ToolsWindowBusy.
 */
#include "tools/CPDFToolPage.h"

#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CMessageBox.h"
#include "engine/settings/CPageNumberListParser.h"
#include "engine/tools/PDFToolDescriptor.h"
#include "platform/CBoundedPathQuery.h"
#include "tools/CPDFToolOptionsDialog.h"
#include "tools/CPDFToolProgressDialog.h"

#include <QComboBox>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Return on a page presses no button.
    button->setAutoDefault(false);
    return button;
}

// Pages whose checks run now: a start meanwhile, on any page, is ignored.
int checksRunning = 0;

// Counts the checks of a page for their length.
class ChecksRunning
{
public:
    ChecksRunning() { ++checksRunning; }
    ~ChecksRunning() { --checksRunning; }
    // A copy would lower the counter a second time on destruction.
    ChecksRunning(const ChecksRunning&) = delete;
    ChecksRunning& operator=(const ChecksRunning&) = delete;
};

} // namespace

// The list and the options dialog are made before the layout, since MakeListGroup places the
// list's widget. While they are constructed, the page's own fields such as m_name are still null.
CPDFToolPage::CPDFToolPage(PDFToolKind tool, Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_tool(PDFToolDescriptor::For(tool))
    , m_list(parts.MakeList(this))
    , m_options(parts.MakeOptions(this))
{
    setObjectName(m_tool.PageCaption);
    BuildLayout();
    // Opened and Closed are relayed as a pair, so a closing that went unannounced would leave the
    // tools window disabled.
    connect(m_options, &CPDFToolOptionsDialog::Opened, this, [this] { emit ToolsWindowBusy(true); });
    connect(m_options, &CPDFToolOptionsDialog::Closed, this, [this] { emit ToolsWindowBusy(false); });
    m_list->SetStartJobHandler([this](int allSources) { StartJob(allSources); });
    setAcceptDrops(true);
}

CPDFToolPage::~CPDFToolPage() = default;

PDFToolKind CPDFToolPage::GetToolKind() const
{
    return m_tool.Kind;
}

void CPDFToolPage::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to the list; the rows below keep their own.
    layout->addWidget(MakeListGroup(), 1);
    layout->addWidget(MakeDestinationGroup());
    layout->addLayout(MakeStartRow());
}

QWidget* CPDFToolPage::MakeListGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Source PDF File List"), this);
    auto* column = new QVBoxLayout(group);
    column->addWidget(m_list->Widget(), 1);
    auto* row = new QHBoxLayout;
    const struct {
        const char* text;
        const char* name;
        int command;
    } buttons[] = {{"&Add Files", "addFiles", IToolSourceList::AddFiles},
                   {"Add &Folders", "addFolders", IToolSourceList::AddFolders},
                   {"Move &Up", "moveUp", IToolSourceList::MoveUp},
                   {"Move &Down", "moveDown", IToolSourceList::MoveDown},
                   {"&Remove", "remove", IToolSourceList::Remove}};
    for (const auto& item : buttons) {
        QPushButton* button = makeButton(QString::fromLatin1(item.text), item.name, group);
        // Copied for the lambda, because the button table is gone by the time a button is clicked.
        const int command = item.command;
        connect(button, &QPushButton::clicked, this, [this, command] { m_list->RunCommand(command); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return group;
}

QWidget* CPDFToolPage::MakeDestinationGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Destination PDF File"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("File Name:"), group), 0, 0);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("name"));
    // A merger writes one file, so its name field stands alone and m_naming stays null. The other
    // tools get the combo box, whose second entry makes the name field a prefix.
    if (m_tool.MergesSources) {
        grid->addWidget(m_name, 0, 1);
    } else {
        m_naming = new QComboBox(group);
        m_naming->setObjectName(QStringLiteral("naming"));
        m_naming->addItems({QStringLiteral("Same as source PDF file name"),
                            QStringLiteral("Enter destination PDF file name (prefix)")});
        // activated fires on the user's choice and not on a change made by code, hence the direct
        // call below that sets the initial state: mode 0 with the name field disabled.
        connect(m_naming, &QComboBox::activated, this, &CPDFToolPage::OnNamingChanged);
        auto* row = new QHBoxLayout;
        row->addWidget(m_naming, 3);
        row->addWidget(m_name, 2);
        grid->addLayout(row, 0, 1);
        OnNamingChanged(0);
    }
    grid->addWidget(new QLabel(QStringLiteral(".pdf"), group), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Location:"), group), 1, 0);
    m_location = new QLineEdit(group);
    m_location->setObjectName(QStringLiteral("location"));
    grid->addWidget(m_location, 1, 1);
    QPushButton* browse = makeButton(QStringLiteral(">>"), "browse", group);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral(">>")) * 3);
    connect(browse, &QPushButton::clicked, this, &CPDFToolPage::OnBrowseDestinationLocation);
    grid->addWidget(browse, 1, 2);
    return group;
}

QLayout* CPDFToolPage::MakeStartRow()
{
    QPushButton* options = makeButton(QStringLiteral("&Options"), "options", this);
    QPushButton* all = makeButton(m_tool.StartAll, "startAll", this);
    QPushButton* selected = makeButton(m_tool.StartSelected, "startSelected", this);
    connect(options, &QPushButton::clicked, this, &CPDFToolPage::OnOptions);
    connect(all, &QPushButton::clicked, this, [this] { StartJob(1); });
    connect(selected, &QPushButton::clicked, this, [this] { StartJob(0); });
    auto* row = new QHBoxLayout;
    row->addWidget(options, 0, Qt::AlignBottom);
    row->addStretch();
    if (m_tool.StacksStartButtons) {
        auto* column = new QVBoxLayout;
        column->addWidget(selected);
        column->addWidget(all);
        row->addLayout(column);
    } else {
        row->addWidget(selected);
        row->addWidget(all);
    }
    return row;
}

void CPDFToolPage::OnNamingChanged(int index)
{
    // A combo box without a selection reports -1, which counts as mode 0.
    m_namingMode = qMax(index, 0);
    m_name->setEnabled(m_namingMode > 0);
}

std::vector<DragDropFileItem> CPDFToolPage::GetSourceItems(bool allItems) const
{
    return m_list->GetItems(allItems);
}

// Starts from the copy made at the last start and lays the destination and password over it. The
// password is read from the dialog's committed values because a merger does not refresh m_copy.
ToolJobOptions CPDFToolPage::GetToolJobOptions() const
{
    ToolJobOptions options = m_copy;
    options.DestinationPDFFilePath = m_destination.FullPath;
    options.DestinationNamingMode = m_namingMode;
    options.DestinationNamePrefix = m_destination.Name;
    options.DestinationLocation = m_destination.Location;
    options.OwnerPasswordMode = m_options->GetOwnerPasswordMode();
    options.OwnerPassword = m_options->GetOwnerPassword();
    return options;
}

// True just for the wait in CheckOnDisk; a message box from Fail or a running job does not count.
bool CPDFToolPage::IsChecking()
{
    return checksRunning > 0;
}

void CPDFToolPage::StartJob(int allSources)
{
    // Tested before m_allSources is written: the start that is waiting in its checks still reads
    // that flag when it opens the progress dialog.
    if (IsChecking())
        return;
    m_allSources = allSources != 0;
    TakeFields();
    if (ValidateJob())
        RunProgressDialog();
}

// Must run before ValidateJob, which works on m_destination and m_namingMode rather than on the
// widgets. Without a combo box the mode keeps its value.
void CPDFToolPage::TakeFields()
{
    m_destination.Name = m_name->text();
    m_destination.Location = m_location->text();
    if (m_naming)
        m_namingMode = qMax(m_naming->currentIndex(), 0);
}

// Returns false in every case, so a check can show its message and end with one return statement.
bool CPDFToolPage::Fail(const QString& text, const QString& caption)
{
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(this, request);
    return false;
}

bool CPDFToolPage::ValidateJob()
{
    const QString caption = m_tool.JobCaption;
    const bool merging = m_tool.MergesSources;
    // The copy is taken first, also when a later check fails.
    if (!merging)
        m_copy = m_options->Committed();
    const std::vector<DragDropFileItem> sources = GetSourceItems(m_allSources);
    // One source is too few for a merger (1 < 2) but enough for the other tools (1 < 1 is false).
    if (sources.size() < (merging ? 2u : 1u))
        return Fail(merging ? CPDFToolJobChecks::SelectTwoSourcesText() : CPDFToolJobChecks::SelectSourceText(),
                    caption);
    // The second value is true when the name field is in use: for a merger, or when the combo box
    // stands on its second entry.
    std::optional<CPDFToolJobChecks::DiskChecks> checked =
        CheckOnDisk({m_destination, merging || m_namingMode == 1, merging, sources, {}, false});
    // No outcome means the wait was cut short, so the start ends without a message.
    if (!checked)
        return false;
    // Stored even when a check failed. GetToolJobOptions takes the destination path from here, so
    // the job sees what the checks worked out and not just the typed fields.
    m_destination = checked->Target;
    if (!checked->Text.isEmpty())
        return Fail(checked->Text, checked->FreeSpaceFailed ? m_tool.PageCaption : caption);
    const QString text = CheckPageNumberList();
    // An empty text means the list passed and gives true; otherwise Fail shows the text and gives
    // false.
    return text.isEmpty() || Fail(text, caption);
}

// Blocks its caller but not the window: events are served inside wait.exec(), so slots of this
// page can run before it returns. Callers must not count on page state staying unchanged across
// the call.
std::optional<CPDFToolJobChecks::DiskChecks> CPDFToolPage::CheckOnDisk(CPDFToolJobChecks::DiskChecks checks)
{
    // Lives until the function returns, so the counter drops again on whichever way the wait ends.
    const ChecksRunning running;
    // The loop is the receiver: the outcome is dropped once the wait has
    // ended another way (the application quits).
    QEventLoop wait;
    CDetachedWorkers workers(&wait, CDetachedWorkers::Ending::LeaveTasks);
    std::optional<CPDFToolJobChecks::DiskChecks> outcome;
    CPDFToolJobChecks::CheckOnDisk(workers, std::move(checks), [&outcome, &wait](CPDFToolJobChecks::DiskChecks& done) {
        outcome = std::move(done);
        wait.quit();
    });
    // If the outcome is already in, quit() was called before the loop ran and would not stop it;
    // entering exec() then would wait for an event that has passed.
    if (!outcome)
        wait.exec();
    return outcome;
}

// Returns an empty text when there is nothing to object to: the tool does not choose pages, the
// mode is not 2, or the list parses to at least one entry. It reads m_copy, so ValidateJob must
// have refreshed it first.
QString CPDFToolPage::CheckPageNumberList() const
{
    if (!m_tool.ChoosesPages || m_copy.PageRangeMode != 2
        || !CPageNumberListParser::Parse(m_copy.PageNumberList).empty())
        return QString();
    return CPDFToolJobChecks::InvalidPageListText(m_tool.RemovesPages);
}

// RunJob returns after the worker has been joined. The inner block destroys the dialog before the
// tools window is enabled again.
void CPDFToolPage::RunProgressDialog()
{
    emit ToolsWindowBusy(true);
    {
        CPDFToolProgressDialog dialog(m_tool.Kind, window());
        dialog.RunJob(*this, m_allSources);
    }
    emit ToolsWindowBusy(false);
}

void CPDFToolPage::OnOptions()
{
    m_options->ShowOptions();
}

void CPDFToolPage::OnBrowseDestinationLocation()
{
    CFolderDialog chooser(QStringLiteral("Set destination PDF file location:"), m_location->text(), this,
                          CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                              | CFolderDialog::BIF_NEWDIALOGSTYLE);
    if (chooser.DoModal() != CFolderDialog::IDOK)
        return;
    const QString path = chooser.GetFolderPath();
    if (path.isEmpty())
        return;
    // Its disk may have stopped answering since the chooser showed it.
    CBoundedPathQuery::SubmitKindOf(path, [this, post = m_looks.Posts(), path](CBoundedPathQuery::Kind kind) {
        // The answer touches the page only through post. An answer other than these two leaves the
        // location as it was, without a message.
        if (kind == CBoundedPathQuery::Kind::Folder)
            post([this, path] { m_location->setText(path); });
        else if (kind == CBoundedPathQuery::Kind::NoAnswer)
            post([this, path] { Fail(CPDFToolJobChecks::UnansweredText(path), m_tool.JobCaption); });
    });
}

void CPDFToolPage::OnSetActive()
{
    if (m_tool.FocusesListWhenShown)
        m_list->Widget()->setFocus(Qt::OtherFocusReason);
}

// Shown with its window or switched to: the page becomes the active one,
// once the window around it is shown whole.
void CPDFToolPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not move the focus.
    if (!event->spontaneous()) {
        // Runs once control is back in the event loop. The page may have been hidden by then, so
        // visibility is tested again, and with the page as context the call is dropped if the page
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                OnSetActive();
        });
    }
}

void CPDFToolPage::dragEnterEvent(QDragEnterEvent* event)
{
    m_list->AnswerDrag(event);
}

void CPDFToolPage::dragMoveEvent(QDragMoveEvent* event)
{
    m_list->AnswerDrag(event);
}

void CPDFToolPage::dropEvent(QDropEvent* event)
{
    // A drop the list does not take is marked ignored, so it does not count as accepted.
    if (!m_list->TakeDrop(event))
        event->ignore();
}
