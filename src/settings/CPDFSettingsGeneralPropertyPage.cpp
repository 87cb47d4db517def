/*
 * Edits the build mode, the name and folder of the destination PDF file and a few build options.
 * m_working holds what the page edits and m_committed what was accepted. The drag-and-drop list
 * and the ordinary file list have separate folders but share one folder field, so opening,
 * committing and reverting the page depend on IsDragDropMode(). OnInitDialog loads the active
 * list's folder, fills the controls and then applies the enabling rules; CheckValues tests the
 * working values, and CommitWorking stores the folder for the active list.
 */
#include "settings/CPDFSettingsGeneralPropertyPage.h"

#include "controls/dialogs/CFolderDialog.h"
#include "platform/CBoundedPathQuery.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/IPDFSettingsMainFrame.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("General Settings");
// Characters that Windows does not allow in file names. CheckName uses the string both for the
// test and for the list in its message.
const QString kForbiddenNameCharacters = QStringLiteral("\\/:*?\"<>|");

// The buttons keep the order of the texts, and a button's index is the option's stored value: the
// second text is option 1. A new text therefore belongs at the end, or saved settings change their
// meaning.
QList<QAbstractButton*> addRadios(QVBoxLayout* layout, const QStringList& texts)
{
    QList<QAbstractButton*> group;
    for (const QString& text : texts) {
        auto* radio = new QRadioButton(text);
        layout->addWidget(radio);
        group.append(radio);
    }
    return group;
}

// Radio buttons with the same parent exclude one another, so each group needs a box of its own.
// The box owns the layout handed back through the reference.
QGroupBox* groupBox(const QString& title, QVBoxLayout*& layout)
{
    auto* box = new QGroupBox(title);
    layout = new QVBoxLayout(box);
    return box;
}

} // namespace

// The greyed text of an empty field: a lead and a path, the path cut in the
// middle to the field's width so that the folder's own name stays in sight.
class CPDFSettingsGeneralPropertyPage::EmptyFolderHint : public QObject
{
public:
    // The field is the parent and deletes the hint, so the hint needs no other owner and does not
    // outlive m_field.
    explicit EmptyFolderHint(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }
    void Set(const QString& lead, const QString& path)
    {
        // The uncut path is kept, so each Fit() starts from the whole text and a wider field can
        // show more of it again. Two empty strings clear the hint.
        m_lead = lead;
        m_folder = path;
        Fit();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Fit();
        // The event is only watched; returning true would keep the field from handling its own
        // resize.
        return false;
    }

private:
    void Fit()
    {
        // Done again when the layout gives the field its width.
        const QFontMetrics metrics = m_field->fontMetrics();
        // Four average characters are left free for the field's margins and the lead is taken off.
        // With a width of 300, an average character of 6 and a lead of 90, the path gets 300 - 24
        // - 90 = 186 pixels. Before the layout is done the result can be negative, hence the lower
        // bound of 0.
        const int room =
            m_field->contentsRect().width() - 4 * metrics.averageCharWidth() - metrics.horizontalAdvance(m_lead);
        m_field->setPlaceholderText(m_lead + metrics.elidedText(m_folder, Qt::ElideMiddle, std::max(room, 0)));
    }

    QLineEdit* m_field;
    QString m_lead;
    QString m_folder;
};

CPDFSettingsGeneralPropertyPage::CPDFSettingsGeneralPropertyPage()
    : TPDFSettingsPropertyPage(PDFSettingsPage::General, QStringLiteral("General"))
{
}

int CPDFSettingsGeneralPropertyPage::GetLastActiveFileList() const
{
    // Without a main frame the page behaves as for the Explorer list, so the drag-and-drop rules
    // do not apply.
    return m_mainFrame ? m_mainFrame->GetLastActiveFileList() : ActiveFileListExplorer;
}

bool CPDFSettingsGeneralPropertyPage::IsDragDropMode() const
{
    // Asked afresh on each call and not remembered, so the answer follows the main frame if the
    // active list changes.
    return GetLastActiveFileList() == ActiveFileListDragDrop;
}

int CPDFSettingsGeneralPropertyPage::GetDestinationPDFFilePathOptionsForActiveFileList() const
{
    // The drag-and-drop list always builds into a set folder.
    return IsDragDropMode() ? 1 : m_committed.DestinationPDFFilePathOptions;
}

QString CPDFSettingsGeneralPropertyPage::GetDestinationPDFFilePathStringForActiveFileList() const
{
    // Reads the committed values, so a folder typed on an open page does not count before
    // CommitWorking. For the drag-and-drop list the result may be empty, which stands for the
    // folder the file list shows.
    return IsDragDropMode() ? m_committed.DestinationPDFFilePathString_ForDragDropFileListInMainFrame
                            : m_committed.DestinationPDFFilePathString;
}

int CPDFSettingsGeneralPropertyPage::GetCurrentBuildMode()
{
    // While the page has a window its buttons are newer than m_working, so a click counts before
    // it is committed. Without a window the buttons may not exist, and the last working value is
    // returned.
    if (HasPageWindow())
        m_working.BuildMode = m_buildMode.at(0)->isChecked() ? OneToOne : AllToOne;
    return m_working.BuildMode;
}

void CPDFSettingsGeneralPropertyPage::BuildControls(QWidget* window)
{
    QVBoxLayout* mode = nullptr;
    QGroupBox* modeBox = groupBox(QStringLiteral("Build Mode"), mode);
    // "One to One" has to stay first, because GetCurrentBuildMode and ApplyBuildModeRule test
    // button 0 for it.
    m_buildMode = addRadios(mode, {QStringLiteral("Convert one source file to one PDF file (\"One to One\" mode)"),
                                   QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)")});

    QVBoxLayout* name = nullptr;
    QGroupBox* nameBox = groupBox(QStringLiteral("Destination PDF File Name"), name);
    m_nameOption = addRadios(name, {QStringLiteral("Destination PDF file name is same as source file name"),
                                    QStringLiteral("Set destination PDF file name:")});
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("DestinationPDFFileNameString"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(new QLabel(QStringLiteral(".pdf")));
    name->addLayout(nameRow);

    QVBoxLayout* path = nullptr;
    QGroupBox* pathBox = groupBox(QStringLiteral("Destination PDF File Path"), path);
    m_pathOwner = new QLabel;
    m_pathOwner->setObjectName(QStringLiteral("DestinationPDFFilePathList"));
    path->addWidget(m_pathOwner);
    m_pathOption = addRadios(path, {QStringLiteral("Destination PDF file path is same as source file path"),
                                    QStringLiteral("Set destination PDF file path:")});
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("DestinationPDFFilePathString"));
    m_emptyFolderHint = new EmptyFolderHint(m_path);
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    path->addLayout(pathRow);

    QVBoxLayout* existed = nullptr;
    QGroupBox* existedBox = groupBox(QStringLiteral("When Destination PDF File Exist"), existed);
    m_existedOption =
        addRadios(existed, {QStringLiteral("Auto rename the PDF file"), QStringLiteral("Overwrite the PDF file"),
                            QStringLiteral("Skip building the PDF file"), QStringLiteral("Enter a new PDF file name")});

    QVBoxLayout* misc = nullptr;
    QGroupBox* miscBox = groupBox(QStringLiteral("Miscellaneous"), misc);
    m_hideWhenMinimized = new QCheckBox(QStringLiteral("Hide main window when minimized"));
    m_skipUnsupported = new QCheckBox(QStringLiteral("Always skip building unsupported files"));
    m_openAutomatically = new QCheckBox(QStringLiteral("Open PDF file automatically after building"));
    m_turnOff = new QCheckBox(QStringLiteral("Turn off computer when building finished"));
    for (QCheckBox* box : {m_hideWhenMinimized, m_skipUnsupported, m_openAutomatically, m_turnOff})
        misc->addWidget(box);

    auto* layout = new QGridLayout(window);
    layout->addWidget(modeBox, 0, 0, 1, 2);
    layout->addWidget(nameBox, 1, 0, 1, 2);
    layout->addWidget(pathBox, 2, 0, 1, 2);
    layout->addWidget(existedBox, 3, 0);
    layout->addWidget(miscBox, 3, 1);
    layout->setRowStretch(4, 1);

    for (QAbstractButton* radio : m_buildMode)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] {
            // This rule may check the second name option from code, which sends no clicked signal.
            // The name rule has to follow it, or the name field would stay greyed.
            ApplyBuildModeRule();
            ApplyNameRule();
        });
    for (QAbstractButton* radio : m_nameOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyNameRule(); });
    for (QAbstractButton* radio : m_pathOption)
        QObject::connect(radio, &QAbstractButton::clicked, window, [this] { ApplyPathRule(); });
    QObject::connect(m_browse, &QPushButton::clicked, window, [this] { OnBrowse(); });
}

void CPDFSettingsGeneralPropertyPage::DoDataExchange(CPDFSettingsExchange& exchange)
{
    exchange.Radio(m_buildMode, m_working.BuildMode);
    exchange.Radio(m_nameOption, m_working.DestinationPDFFileNameOptions);
    exchange.Text(m_name, m_working.DestinationPDFFileNameString);
    // The option and the folder here belong to whichever list is active; CommitWorking decides
    // where they are stored.
    exchange.Radio(m_pathOption, m_working.DestinationPDFFilePathOptions);
    exchange.Text(m_path, m_working.DestinationPDFFilePathString);
    exchange.Radio(m_existedOption, m_working.WhenDestinationPDFFileExistedOptions);
    exchange.Check(m_hideWhenMinimized, m_working.HideMainWindowWhenMinimized);
    exchange.Check(m_skipUnsupported, m_working.SkipUnsupportedFile);
    exchange.Check(m_openAutomatically, m_working.OpenPDFFileAutomatically);
    exchange.Check(m_turnOff, m_working.TurnPCOffAutomatically);
}

void CPDFSettingsGeneralPropertyPage::OnInitDialog()
{
    const bool dragDrop = IsDragDropMode();
    if (dragDrop) {
        // An empty folder follows the file list to the folder it shows at
        // the time of the build: it stays empty until the user sets one.
        m_working.DestinationPDFFilePathOptions = 1;
        m_working.DestinationPDFFilePathString =
            m_committed.DestinationPDFFilePathString_ForDragDropFileListInMainFrame;
    } else {
        // An empty folder is filled with the listing's, committed at once.
        QString& committedPath = m_committed.DestinationPDFFilePathString;
        // The reference writes into m_committed itself, so the listing's folder also survives
        // RevertWorking. With no main frame the folder stays empty, and CheckFolder asks for one
        // if a set folder is chosen.
        if (committedPath.isEmpty() && m_mainFrame)
            committedPath = m_mainFrame->GetFileListFolder();
        m_working.DestinationPDFFilePathOptions = m_committed.DestinationPDFFilePathOptions;
        m_working.DestinationPDFFilePathString = committedPath;
    }
    // The rules below read the buttons, so the controls must be filled first. The build mode rule
    // comes before the name rule because it can change the checked name option.
    UpdateData(false);
    ApplyBuildModeRule();
    ApplyNameRule();
    ApplyPathRule();
    // For the drag-and-drop list the option is fixed at 1, so the other choice is greyed.
    m_pathOption.at(0)->setEnabled(!dragDrop);
    m_pathOwner->setText(dragDrop ? QStringLiteral("For builds from the drag-and-drop list:")
                                  : QStringLiteral("For builds from the file list and from the file manager:"));
    ShowWhatAnEmptyFolderMeans(dragDrop);
}

void CPDFSettingsGeneralPropertyPage::ShowWhatAnEmptyFolderMeans(bool dragDrop)
{
    if (!dragDrop) {
        // Clears what an earlier call for the drag-and-drop list may have left.
        m_emptyFolderHint->Set(QString(), QString());
        m_path->setToolTip(QString());
        return;
    }
    const QString shown = FileListFolder();
    // With D:/Out shown in the file list the hint reads "The folder the file list shows, now
    // D:/Out". When the folder is not known, the lead stands alone.
    m_emptyFolderHint->Set(shown.isEmpty() ? QStringLiteral("The folder the file list shows")
                                           : QStringLiteral("The folder the file list shows, now "),
                           shown);
    m_path->setToolTip(QStringLiteral("Left empty, a build from the drag-and-drop list goes into the folder "
                                      "the file list shows at the time of the build."));
}

QString CPDFSettingsGeneralPropertyPage::FileListFolder() const
{
    return m_mainFrame ? m_mainFrame->GetFileListFolder() : QString();
}

void CPDFSettingsGeneralPropertyPage::ApplyBuildModeRule()
{
    // One file made from many sources can't take the name of a single source, so "All to One"
    // forces the second name option. Going back to "One to One" enables the first option again but
    // does not check it.
    const bool oneToOne = m_buildMode.at(0)->isChecked();
    m_nameOption.at(0)->setEnabled(oneToOne);
    if (!oneToOne)
        m_nameOption.at(1)->setChecked(true);
}

void CPDFSettingsGeneralPropertyPage::ApplyNameRule()
{
    // Reads the button and not m_working, which a click does not update.
    m_name->setEnabled(m_nameOption.at(1)->isChecked());
}

void CPDFSettingsGeneralPropertyPage::ApplyPathRule()
{
    const bool set = m_pathOption.at(1)->isChecked();
    m_path->setEnabled(set);
    m_browse->setEnabled(set);
}

void CPDFSettingsGeneralPropertyPage::OnBrowse()
{
    // Brings the typed text into m_working, so the dialog starts from what the field shows now and
    // not from an older value.
    UpdateData(true);
    // An empty field starts where an empty folder would build.
    const QString start =
        m_working.DestinationPDFFilePathString.isEmpty() ? FileListFolder() : m_working.DestinationPDFFilePathString;
    CFolderDialog dialog(QStringLiteral("Set destination PDF file path:"), start, GetPageWindow(),
                         CFolderDialog::BIF_RETURNONLYFSDIRS | CFolderDialog::BIF_EDITBOX
                             | CFolderDialog::BIF_NEWDIALOGSTYLE);
    if (dialog.DoModal() != CFolderDialog::IDOK)
        return;
    // Only the field changes here; m_working follows at the next exchange.
    if (!dialog.GetFolderPath().isEmpty())
        m_path->setText(dialog.GetFolderPath());
}

bool CPDFSettingsGeneralPropertyPage::CheckValues()
{
    // Stops at the first failure, so the user gets one message at a time. Both checks read
    // m_working, so the controls must have been taken over before this call.
    return CheckName() && CheckFolder();
}

// Lists the paths CheckFolder may ask about, under the same conditions. The two must change
// together, or CheckFolder would ask about a path that was not announced here.
QStringList CPDFSettingsGeneralPropertyPage::PathsToLookAt()
{
    // The folder CheckFolder asks about, when it does.
    if (m_working.DestinationPDFFilePathOptions != 1 || m_working.DestinationPDFFilePathString.isEmpty())
        return {};
    return DestinationFolderLooks(m_working.DestinationPDFFilePathString);
}

bool CPDFSettingsGeneralPropertyPage::CheckName()
{
    // With the source file's name in use the field is ignored, so leftover text in it does not
    // block the page.
    if (m_working.DestinationPDFFileNameOptions != 1)
        return true;
    const QString& name = m_working.DestinationPDFFileNameString;
    if (name.isEmpty())
        return Fail(QStringLiteral("Please enter destination PDF file name."), kCaption, MessageIcon::Warning, m_name);
    // The first hit ends the check, but the message lists all the forbidden characters: "a:b" is
    // refused once, with the nine of them separated by spaces.
    for (const QChar c : kForbiddenNameCharacters) {
        if (name.contains(c)) {
            QStringList listed;
            for (const QChar shown : kForbiddenNameCharacters)
                listed.append(shown);
            return Fail(QStringLiteral("File name can't include following characters:\n")
                            + listed.join(QLatin1Char(' ')),
                        kCaption, MessageIcon::Error, m_name);
        }
    }
    return true;
}

bool CPDFSettingsGeneralPropertyPage::CheckFolder()
{
    if (m_working.DestinationPDFFilePathOptions != 1)
        return true;
    // The drag-and-drop list's empty folder is the one the file list shows.
    if (m_working.DestinationPDFFilePathString.isEmpty() && IsDragDropMode())
        return true;
    if (m_working.DestinationPDFFilePathString.isEmpty())
        return Fail(QStringLiteral("Please set destination PDF file path."), kCaption, MessageIcon::Warning, m_path);
    const auto kindOf = [this](const QString& path) { return PathFacts(path).kind; };
    // The cleaned folder goes back into m_working, the values that CommitWorking copies.
    m_working.DestinationPDFFilePathString = CleanDestinationFolder(m_working.DestinationPDFFilePathString, kindOf);
    // The folder is the user's, and may lie on a disk that does not answer.
    const CBoundedPathQuery::Kind kind = kindOf(m_working.DestinationPDFFilePathString);
    // Tested before the general refusal, so that a disk that does not answer is not reported as an
    // invalid path.
    if (kind == CBoundedPathQuery::Kind::NoAnswer)
        return Fail(CBoundedPathQuery::NoAnswerText(m_working.DestinationPDFFilePathString), kCaption,
                    MessageIcon::Error, m_path);
    if (kind != CBoundedPathQuery::Kind::Folder)
        return Fail(QStringLiteral("Destination PDF file path is invalid."), kCaption, MessageIcon::Error, m_path);
    return true;
}

namespace {

// The typed folder without its trailing points.
QString withoutTrailingPoints(const QString& cleaned)
{
    // Takes off every trailing point, so "D:/Out.." becomes "D:/Out". A path of points only
    // becomes empty, which both callers test for.
    QString shortened = cleaned;
    while (shortened.endsWith(QLatin1Char('.')))
        shortened.chop(1);
    return shortened;
}

} // namespace

QStringList CPDFSettingsGeneralPropertyPage::DestinationFolderLooks(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    const QString shortened = withoutTrailingPoints(cleaned);
    QStringList looks{cleaned};
    // The second cleaning matters when a whole last part was points: "D:/Out/..." is shortened to
    // "D:/Out/" and then cleaned to "D:/Out". A path without trailing points gives a single entry.
    if (!shortened.isEmpty() && shortened != cleaned)
        looks << QDir::cleanPath(shortened);
    return looks;
}

// The folder as typed wins if it exists, and the form without trailing points is taken only if
// that one is a folder. For "D:/Out." with only D:/Out present the result is "D:/Out". If neither
// is a folder the cleaned path comes back, so the caller has to check the result again.
QString CPDFSettingsGeneralPropertyPage::CleanDestinationFolder(const QString& path, const KindOf& kindOf)
{
    const QString cleaned = QDir::cleanPath(path);
    if (kindOf(cleaned) == CBoundedPathQuery::Kind::Folder)
        return cleaned;
    const QString shortened = withoutTrailingPoints(cleaned);
    if (!shortened.isEmpty() && shortened != cleaned
        && kindOf(QDir::cleanPath(shortened)) == CBoundedPathQuery::Kind::Folder)
        return QDir::cleanPath(shortened);
    return cleaned;
}

// Copies field by field because the working folder belongs to one list only. Assigning the whole
// structure in drag-and-drop mode would overwrite the ordinary file list's folder with the
// drag-and-drop one.
void CPDFSettingsGeneralPropertyPage::CommitWorking()
{
    m_committed.BuildMode = m_working.BuildMode;
    m_committed.DestinationPDFFileNameOptions = m_working.DestinationPDFFileNameOptions;
    m_committed.DestinationPDFFileNameString = m_working.DestinationPDFFileNameString;
    if (IsDragDropMode()) {
        m_committed.DestinationPDFFilePathOptions_ForDragDropFileListInMainFrame = 1;
        m_committed.DestinationPDFFilePathString_ForDragDropFileListInMainFrame =
            m_working.DestinationPDFFilePathString;
    } else {
        m_committed.DestinationPDFFilePathOptions = m_working.DestinationPDFFilePathOptions;
        m_committed.DestinationPDFFilePathString = m_working.DestinationPDFFilePathString;
    }
    m_committed.WhenDestinationPDFFileExistedOptions = m_working.WhenDestinationPDFFileExistedOptions;
    m_committed.HideMainWindowWhenMinimized = m_working.HideMainWindowWhenMinimized;
    m_committed.SkipUnsupportedFile = m_working.SkipUnsupportedFile;
    m_committed.OpenPDFFileAutomatically = m_working.OpenPDFFileAutomatically;
    m_committed.TurnPCOffAutomatically = m_working.TurnPCOffAutomatically;
}

void CPDFSettingsGeneralPropertyPage::RevertWorking()
{
    // The copy brings in the ordinary list's folder, so in drag-and-drop mode the option and
    // folder are replaced afterwards, the reverse of what CommitWorking does. The controls are not
    // touched here.
    m_working = m_committed;
    if (IsDragDropMode()) {
        m_working.DestinationPDFFilePathOptions = 1;
        m_working.DestinationPDFFilePathString =
            m_committed.DestinationPDFFilePathString_ForDragDropFileListInMainFrame;
    }
}
