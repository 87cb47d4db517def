#include "browser/CPropertiesDialog.h"

#include "filelists/CFileListCells.h"
#include "filelists/CFileTypeFilter.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/CFolderEntries.h"
#include "platform/CPlaceGates.h"
#include "platform/CVolumeService.h"
#include "platform/LocalFileName.h"
#include "platform/ShellFormat.h"
#include "platform/ShellNamespace.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSet>
#include <QTextLayout>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct CPropertiesDialog::Facts {
    // Of one item.
    QString linkTarget;
    QDateTime accessed;
    QString permissions;
    QString owner;
    // Of all: the bytes of every file selected or inside a selected folder,
    // what the folders hold, and what could not be read.
    quint64 bytes = 0;
    qint64 files = 0;
    qint64 folders = 0;
    qint64 notRead = 0;
    bool done = false;
};

namespace {

// Room for a value: with its label, the dialog fits a screen of 800 by 600.
constexpr int kValueWidth = 400;
constexpr int kValueLines = 2;
constexpr int kLongValueLines = 4; // the PDF keywords
constexpr int kTipWidth = 560;
// Entries read between two reports of a walk still under way.
constexpr qint64 kReportEvery = 4096;

const QString kReading = QStringLiteral("Reading…");

QString bytesText(quint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes)").arg(ShellFormat::ByteSize(bytes), QString::number(bytes));
}

QString countText(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

QString filesAndFolders(qint64 files, qint64 folders)
{
    return countText(files, "file", "files") + QStringLiteral(", ") + countText(folders, "folder", "folders");
}

bool isFolder(const DragDropFileItem& item)
{
    return item.Attributes & ShellAttributes::kFolder;
}

// A value's text with its control characters (a line break in a PDF's
// keywords) shown as spaces: the layout alone decides where lines end.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

// The lines `text` takes within `width`, broken between words and inside a
// word longer than the width (a path, a name); joined, they are `text`.
QStringList linesOf(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

QString withoutTrailingSpaces(QString line)
{
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// Shows `value` on `label` within kValueWidth and `maxLines` lines; a value
// that needs more is cut with an ellipsis and shown whole in the tool tip.
void showValue(QLabel* label, const QString& value, int maxLines)
{
    const QString text = oneLine(value);
    const QFont font = label->font();
    QStringList lines = linesOf(text, font, kValueWidth);
    QString tip;
    if (lines.size() > maxLines) {
        const int cutAt = static_cast<int>(lines.mid(0, maxLines - 1).join(QString()).size());
        lines = lines.mid(0, maxLines - 1);
        lines << QFontMetrics(font).elidedText(text.mid(cutAt), Qt::ElideRight, kValueWidth);
        QStringList whole;
        for (const QString& line : linesOf(text, font, kTipWidth))
            whole << line.toHtmlEscaped();
        tip = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(whole.join(QStringLiteral("<br>")));
    }
    for (QString& line : lines)
        line = withoutTrailingSpaces(line);
    label->setText(lines.join(QLatin1Char('\n')));
    label->setToolTip(tip);
    label->setProperty("wholeValue", value);
}

// The mount points of the kernel's mount table, as bytes.
QSet<QByteArray> mountPoints()
{
    QSet<QByteArray> points;
    for (const MountFacts& mount : CVolumeService::Mounts())
        points.insert(LocalFileName::Encode(mount.rootPath));
    return points;
}

// `path` with its links resolved, so that it reads as the mount table
// names folders; `path` itself when it cannot be resolved.
QByteArray resolved(const QByteArray& path)
{
    char* const real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray whole(real);
    std::free(real);
    return whole;
}

// The walk of a folder, however deep, in bites on its place's worker
// (CBoundedPathQuery::SubmitInBites); links are counted as files and never
// followed. Another file system mounted on a folder below it counts as one
// folder and is neither asked nor entered (its disk may not answer; its
// size is not this folder's), so the whole walk lies on the folder's own
// place. No recursion: the folders still to read wait in a list. The
// counts are kept under the mutex, so that the thread that waits for the
// walk takes them even while a bite is held by a disk that stopped
// answering; from then on no bite changes them.
class FolderSizeWalk
{
public:
    using Report = std::function<void(const CPropertiesDialog::Facts&)>;

    FolderSizeWalk(const QByteArray& root, const CPropertiesDialog::Facts& facts,
                   std::shared_ptr<const std::atomic<bool>> cancel, Report report)
        : m_root(root)
        , m_cancel(std::move(cancel))
        , m_report(std::move(report))
        , m_facts(facts)
    {
    }

    // One bite: true once the walk has ended.
    bool bite(std::chrono::steady_clock::time_point until)
    {
        if (!m_started) {
            m_started = true;
            m_mounts = mountPoints();
            const QByteArray root = resolved(m_root);
            CPlaceGates::Beat();
            const std::lock_guard lock(m_mutex);
            m_folders.push_back(root);
        }
        do {
            if (*m_cancel || (!m_entries.IsOpen() && !openNext()))
                return true;
            if (!readOne())
                m_entries.Close();
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // The counts so far; without an answer, the folders not read yet (the
    // one being read too) count as not read.
    CPropertiesDialog::Facts take(bool answered)
    {
        const std::lock_guard lock(m_mutex);
        m_taken = true;
        if (!answered)
            m_facts.notRead += static_cast<qint64>(m_folders.size()) + (m_reading ? 1 : 0);
        return m_facts;
    }

private:
    bool openNext()
    {
        for (;;) {
            QByteArray folder;
            {
                const std::lock_guard lock(m_mutex);
                m_reading = false;
                if (m_folders.empty())
                    return false;
                folder = std::move(m_folders.back());
                m_folders.pop_back();
                m_reading = true;
            }
            if (m_entries.Open(folder)) {
                m_folder = folder;
                return true;
            }
            const std::lock_guard lock(m_mutex);
            if (!m_taken)
                ++m_facts.notRead;
        }
    }

    // Counts the next entry; false at the folder's end.
    bool readOne()
    {
        QByteArray name;
        if (!m_entries.Next(name))
            return false;
        const QByteArray path = m_folder.endsWith('/') ? m_folder + name : m_folder + '/' + name;
        const bool mount = m_mounts.contains(path);
        struct stat st {
        };
        const bool read = mount || fstatat(m_entries.Descriptor(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        CPlaceGates::Beat();
        std::unique_lock lock(m_mutex);
        if (m_taken)
            return true;
        if (mount) {
            ++m_facts.folders;
        } else if (!read) {
            ++m_facts.notRead;
        } else if (S_ISDIR(st.st_mode)) {
            ++m_facts.folders;
            m_folders.push_back(path);
        } else {
            ++m_facts.files;
            m_facts.bytes += S_ISREG(st.st_mode) ? static_cast<quint64>(st.st_size) : 0;
        }
        if (++m_read % kReportEvery == 0) {
            const CPropertiesDialog::Facts facts = m_facts;
            lock.unlock();
            m_report(facts);
        }
        return true;
    }

    const QByteArray m_root;
    const std::shared_ptr<const std::atomic<bool>> m_cancel;
    const Report m_report;
    bool m_started = false;
    QSet<QByteArray> m_mounts;
    CFolderEntries m_entries;
    QByteArray m_folder;
    qint64 m_read = 0;
    std::mutex m_mutex;
    CPropertiesDialog::Facts m_facts;
    std::vector<QByteArray> m_folders;
    bool m_reading = false;
    bool m_taken = false;
};

// Adds what the folder `root` holds, however deep, to `facts`: walked
// through the door, and waited for here, beside it.
void addFolder(const QByteArray& root, CPropertiesDialog::Facts& facts,
               const std::shared_ptr<const std::atomic<bool>>& cancel, CRunningTasks::Task& running,
               const FolderSizeWalk::Report& report)
{
    struct Ended {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<bool> answered;
    };
    running.Reading(LocalFileName::Decode(root));
    const auto walk = std::make_shared<FolderSizeWalk>(root, facts, cancel, report);
    const auto ended = std::make_shared<Ended>();
    CBoundedPathQuery::SubmitInBites(
        LocalFileName::Decode(root), [walk](std::chrono::steady_clock::time_point until) { return walk->bite(until); },
        [ended](bool answered) {
            const std::lock_guard lock(ended->mutex);
            ended->answered = answered;
            ended->given.notify_all();
        });
    std::unique_lock lock(ended->mutex);
    ended->given.wait(lock, [&] { return ended->answered.has_value(); });
    facts = walk->take(*ended->answered);
}

void readOneItem(const QString& path, CPropertiesDialog::Facts& facts)
{
    const QFileInfo info(path);
    facts.linkTarget = info.symLinkTarget();
    facts.accessed = info.lastRead();
    facts.permissions = CPropertiesDialog::PermissionText(path);
    facts.owner = info.owner();
}

// Reads on a worker what the list does not hold of the selection `paths`.
void readFacts(const QStringList& paths, bool readFolders, const std::shared_ptr<const std::atomic<bool>>& cancel,
               CRunningTasks::Task& running, const FolderSizeWalk::Report& report)
{
    CPropertiesDialog::Facts facts;
    if (paths.size() == 1)
        readOneItem(paths.first(), facts);
    for (const QString& path : paths) {
        if (*cancel)
            return;
        const QByteArray local = LocalFileName::Encode(path);
        struct stat st {
        };
        if (lstat(local.constData(), &st) != 0)
            ++facts.notRead;
        else if (S_ISDIR(st.st_mode) && readFolders)
            addFolder(local, facts, cancel, running, report);
        else if (S_ISREG(st.st_mode))
            facts.bytes += static_cast<quint64>(st.st_size);
    }
    facts.done = true;
    report(facts);
}

} // namespace

CPropertiesDialog::CPropertiesDialog(const DragDropFileItem& item, QWidget* parent)
    : CPropertiesDialog(QList<DragDropFileItem>{item}, FolderSizes::Read, parent)
{
}

CPropertiesDialog::CPropertiesDialog(const QList<DragDropFileItem>& items, FolderSizes folderSizes, QWidget* parent)
    : QDialog(parent)
    , m_form(new QFormLayout)
    , m_oneItem(items.size() == 1)
    , m_oneFile(m_oneItem && !isFolder(items.first()))
    , m_readFolders(folderSizes == FolderSizes::Read)
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
    // Closing never waits for the reading: it owns what it touches.
    , m_workers(std::make_unique<CDetachedWorkers>(this, CDetachedWorkers::Ending::LeaveTasks))
{
    Q_ASSERT(!items.isEmpty());
    if (m_oneItem)
        addOneItem(items.first());
    else
        addSelection(items);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
    startReading(items);
}

CPropertiesDialog::~CPropertiesDialog()
{
    *m_cancel = true;
    m_workers.reset(); // before the labels the reports would fill go
}

void CPropertiesDialog::addOneItem(const DragDropFileItem& item)
{
    setWindowTitle(QStringLiteral("%1 Properties").arg(item.FileName));
    const bool folder = isFolder(item);
    setLine(QStringLiteral("Name:"), item.FileName);
    setLine(QStringLiteral("Type:"),
            item.TypeName.isEmpty() ? (folder ? QStringLiteral("Folder") : QString()) : item.TypeName);
    setLine(QStringLiteral("Location:"), CFileListCells::FolderOfPath(item.FullPath));
    if (item.Attributes & ShellAttributes::kLink)
        setLine(QStringLiteral("Link to:"), kReading);
    if (!folder)
        setLine(QStringLiteral("Size:"), bytesText(item.Size));
    else if (m_readFolders) {
        setLine(QStringLiteral("Size:"), kReading);
        setLine(QStringLiteral("Contains:"), kReading);
    }
    setLine(QStringLiteral("Modified:"), CFileListCells::ModifiedText(item.LastWriteTime));
    setLine(QStringLiteral("Accessed:"), kReading);
    setLine(QStringLiteral("Permissions:"), kReading);
    setLine(QStringLiteral("Owner:"), kReading);
    if (!folder && CFileTypeFilter::IsPdfName(item.FileName)) {
        setLine(QStringLiteral("PDF pages:"), item.PageCountText);
        setLine(QStringLiteral("PDF security:"), item.SecurityText);
        setLine(QStringLiteral("PDF title:"), item.Title);
        setLine(QStringLiteral("PDF author:"), item.Author);
        setLine(QStringLiteral("PDF subject:"), item.Subject);
        setLine(QStringLiteral("PDF keywords:"), item.Keywords);
    }
}

void CPropertiesDialog::addSelection(const QList<DragDropFileItem>& items)
{
    setWindowTitle(QStringLiteral("Properties of %1 items").arg(items.size()));
    qint64 folders = 0;
    QString type = items.first().TypeName;
    QString location = CFileListCells::FolderOfPath(items.first().FullPath);
    for (const DragDropFileItem& item : items) {
        folders += isFolder(item) ? 1 : 0;
        if (item.TypeName != type)
            type = QStringLiteral("Various types");
        if (CFileListCells::FolderOfPath(item.FullPath) != location)
            location = QStringLiteral("Various folders");
    }
    setLine(QStringLiteral("Selected:"), filesAndFolders(items.size() - folders, folders));
    setLine(QStringLiteral("Type:"), type);
    setLine(QStringLiteral("Location:"), location);
    if (m_readFolders || folders < items.size())
        setLine(QStringLiteral("Size:"), kReading);
    if (m_readFolders && folders > 0)
        setLine(QStringLiteral("Contains:"), kReading);
}

void CPropertiesDialog::startReading(const QList<DragDropFileItem>& items)
{
    QStringList paths;
    for (const DragDropFileItem& item : items)
        paths << item.FullPath;
    // The reports go through the poster, which drops them once the dialog has gone.
    m_workers->Start(paths.first(), [this, paths, readFolders = m_readFolders, cancel = m_cancel](
                                        const CDetachedWorkers::Poster& post, CRunningTasks::Task& running) {
        // Kept by a folder's walk, which may outlive this task on a stuck disk.
        readFacts(paths, readFolders, cancel, running,
                  [this, post](const Facts& facts) { post([this, facts] { showFacts(facts); }); });
    });
}

void CPropertiesDialog::showFacts(const Facts& facts)
{
    if (m_oneItem) {
        if (m_values.contains(QStringLiteral("Link to:")))
            setLine(QStringLiteral("Link to:"), facts.linkTarget);
        setLine(QStringLiteral("Accessed:"), CFileListCells::ModifiedText(facts.accessed));
        setLine(QStringLiteral("Permissions:"), facts.permissions);
        setLine(QStringLiteral("Owner:"), facts.owner);
    }
    const QString going = facts.done ? QString() : QStringLiteral(" ") + kReading;
    if (!m_oneFile && m_values.contains(QStringLiteral("Size:")))
        setLine(QStringLiteral("Size:"), bytesText(facts.bytes) + going);
    if (m_values.contains(QStringLiteral("Contains:")))
        setLine(QStringLiteral("Contains:"), filesAndFolders(facts.files, facts.folders) + going);
    if (facts.done && facts.notRead > 0)
        setLine(QStringLiteral("Not read:"), countText(facts.notRead, "item", "items"));
    if (facts.done && !std::exchange(m_factsRead, true))
        emit factsRead();
}

void CPropertiesDialog::setLine(const QString& label, const QString& value)
{
    QLabel* text = m_values.value(label);
    if (!text) {
        text = new QLabel(this);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_form->addRow(label, text);
        m_values.insert(label, text);
    }
    showValue(text, value, label == QStringLiteral("PDF keywords:") ? kLongValueLines : kValueLines);
}

QString CPropertiesDialog::Value(const QString& label) const
{
    const QLabel* text = m_values.value(label);
    return text ? text->property("wholeValue").toString() : QString();
}

QString CPropertiesDialog::ShownValue(const QString& label) const
{
    const QLabel* text = m_values.value(label);
    return text ? text->text() : QString();
}

QString CPropertiesDialog::ValueToolTip(const QString& label) const
{
    const QLabel* text = m_values.value(label);
    return text ? text->toolTip() : QString();
}

QString CPropertiesDialog::PermissionText(const QString& path)
{
    struct stat st {
    };
    if (lstat(LocalFileName::Encode(path).constData(), &st) != 0)
        return {};
    const char letters[] = "rwxrwxrwx";
    QString text;
    for (int bit = 0; bit < 9; ++bit)
        text += (st.st_mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}
