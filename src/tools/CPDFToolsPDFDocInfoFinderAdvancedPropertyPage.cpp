#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"

#include "controls/dialogs/CFolderDialog.h"
#include "controls/dialogs/CMessageBox.h"
#include "filelists/CFileListModel.h"
#include "platform/LocalFileName.h"
#include "tools/CDocInfoFindOptions.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"
#include "tools/CPDFDocInfoFinderProgressDialog.h"
#include "tools/CPDFToolJobChecks.h"
#include "tools/CPDFToolsPropertySheet.h"

#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <dirent.h>

#include <optional>
#include <vector>

namespace {

// A folder the walk can list: it exists, is a folder and opens.
bool canList(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    DIR* dir = ::opendir(LocalFileName::Encode(path).constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

QString cannotAccessText(const QString& folder)
{
    return QStringLiteral("Can't access folder \n\"%1\",\nplease remove it from folder list.").arg(folder);
}

QPushButton* pushButton(const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setObjectName(QString::fromLatin1(name));
    // Return on the page presses no button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::CPDFToolsPDFDocInfoFinderAdvancedPropertyPage(QWidget* parent)
    : QWidget(parent)
    , m_progress(new CPDFDocInfoFinderProgressDialog(this))
{
    setObjectName(QStringLiteral("CPDFToolsPDFDocInfoFinderAdvancedPropertyPage"));
    setWindowTitle(Caption());
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    m_options = new CDocInfoFindOptions(true);
    layout->addWidget(m_options);
    layout->addWidget(BuildFolderGroup(), 1);
    layout->addWidget(BuildResultsGroup(), 2);
    m_find = pushButton("Find", "Find");
    auto* findRow = new QHBoxLayout;
    findRow->addStretch();
    findRow->addWidget(m_find);
    findRow->addStretch();
    layout->addLayout(findRow);
    connect(m_find, &QPushButton::clicked, this, &CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnFind);
}

CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::~CPDFToolsPDFDocInfoFinderAdvancedPropertyPage() = default;

QWidget* CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::BuildFolderGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Find in Folder List"));
    m_folderEdit = new QLineEdit;
    m_folderEdit->setObjectName(QStringLiteral("FolderEdit"));
    m_folderEdit->installEventFilter(this);
    auto* browse = pushButton("BrowseFolder", "...");
    auto* add = pushButton("AddToFolderList", "Add to folder list >>");
    m_folders = new CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList;
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Find in folder:")), 0, 0);
    grid->addWidget(m_folderEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(add, 0, 3);
    grid->addWidget(m_folders, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    connect(browse, &QPushButton::clicked, this, &CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnBrowseFolder);
    connect(add, &QPushButton::clicked, this, &CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnAddToFolderList);
    return group;
}

QWidget* CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::BuildResultsGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Find Results"));
    m_results = new CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults;
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_results);
    return group;
}

// Return in the folder field adds the folder; the focus stays there.
bool CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_folderEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnAddToFolderList();
            m_folderEdit->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::Warn(const QString& text)
{
    MessageRequest request;
    request.text = text;
    request.caption = Caption();
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(this, request);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnBrowseFolder()
{
    QString initial = m_folderEdit->text();
    if (!initial.isEmpty() && !initial.endsWith(QLatin1Char('/')))
        initial += QLatin1Char('/');
    CFolderDialog chooser(QStringLiteral("Find in current folder:"), initial, this,
                          CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                              | CFolderDialog::BIF_NEWDIALOGSTYLE);
    if (chooser.DoModal() == CFolderDialog::IDOK && !chooser.GetFolderPath().isEmpty())
        m_folderEdit->setText(chooser.GetFolderPath());
}

// The tools' location rules: trimmed, no NUL, trailing dots kept (on Linux
// "a." is a folder of its own), and a folder that can be listed.
void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnAddToFolderList()
{
    const QString folder = m_folderEdit->text().trimmed();
    const QString refused = QStringLiteral("Can't access folder - \n \"%1\".").arg(folder);
    if (folder.isEmpty() || folder.contains(QChar(0))) {
        Warn(refused);
        return;
    }
    ++m_folderLooks;
    ShowBusy();
    m_looks.Ask<bool>(
        folder, [folder] { return canList(folder); },
        [this, folder, refused](std::optional<bool> listable) {
            --m_folderLooks;
            ShowBusy();
            if (!listable)
                Warn(CPDFToolJobChecks::UnansweredText(folder));
            else if (!*listable)
                Warn(refused);
            else
                m_folders->AddFolderIfNew(folder);
        });
}

bool CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::IsAddingFolder() const
{
    return m_folderLooks > 0 || m_folders->Model()->IsAdding();
}

// One press of Find: what it takes from the page, and what the looks at
// its folders found, in list order.
struct CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::FindCheck {
    quint64 press = 0;
    DocInfoFinderRequest request;
    bool hasTerms = false;
    // Per folder: none while its look is out, "" when it can be listed,
    // else what the user is told.
    std::vector<std::optional<QString>> told;
    bool decided = false;
};

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::OnFind()
{
    m_results->ClearResults();
    auto check = std::make_shared<FindCheck>();
    check->press = m_findPress = ++m_lastFindPress;
    check->request.Folders = m_folders->ListedFolders();
    check->request.LookInSubfolders = m_options->LookInSubfolders();
    check->hasTerms = m_options->HasTerms();
    if (check->hasTerms)
        check->request.Terms = m_options->Terms();
    check->told.resize(size_t(check->request.Folders.size()));
    m_findChecking = true;
    ShowBusy();
    CheckFolders(check);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::ShowBusy()
{
    if (m_folderLooks > 0 || m_findChecking)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::CheckFolders(const std::shared_ptr<FindCheck>& check)
{
    const QStringList& folders = check->request.Folders;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = folders.at(i);
        if (folder.isEmpty() || folder.contains(QChar(0))) {
            check->told[size_t(i)] = cannotAccessText(folder.isEmpty() ? QStringLiteral(" ") : folder);
            continue;
        }
        m_looks.Ask<bool>(
            folder, [folder] { return canList(folder); },
            [this, check, i, folder](std::optional<bool> listable) {
                if (check->press != m_findPress || check->decided)
                    return; // a later press is under way, or this one has been told
                if (!listable)
                    check->told[size_t(i)] = CPDFToolJobChecks::UnansweredText(folder);
                else
                    check->told[size_t(i)] = *listable ? QString() : cannotAccessText(folder);
                FolderAnswered(check);
            });
    }
    // The looks answer later, each on this thread; none may be out.
    FolderAnswered(check);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::FolderAnswered(const std::shared_ptr<FindCheck>& check)
{
    QString told;
    for (const std::optional<QString>& text : check->told) {
        if (!text)
            return; // waited for: the first folder that fails is told
        if (!text->isEmpty()) {
            told = *text;
            break;
        }
    }
    check->decided = true;
    m_findChecking = false;
    ShowBusy();
    if (!told.isEmpty())
        Warn(told);
    else if (check->hasTerms)
        RunProgressDialog(check->request);
    if (m_findPress == check->press)
        m_findPress = 0;
}

// The tools window is disabled while the dialog runs. Its "Always on top"
// stays: the dialog stands above it, and changing the flag would make the
// window anew (it blinks, moves, and shows the box unticked meanwhile).
void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::RunProgressDialog(const DocInfoFinderRequest& request)
{
    auto* sheet = qobject_cast<CPDFToolsPropertySheet*>(window());
    if (sheet)
        sheet->SetToolsEnabled(false);
    m_progress->Run(request, *m_results);
    if (sheet)
        sheet->SetToolsEnabled(true);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::dragEnterEvent(QDragEnterEvent* event)
{
    m_folders->AnswerDrag(event);
}

void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::dragMoveEvent(QDragMoveEvent* event)
{
    m_folders->AnswerDrag(event);
}

// Whatever is dropped on the page goes to the folder list, which keeps
// the folders it does not hold yet.
void CPDFToolsPDFDocInfoFinderAdvancedPropertyPage::dropEvent(QDropEvent* event)
{
    if (!m_folders->TakeDrop(event))
        event->ignore();
}
