/*
 * Turns the paths given to a file dialog into a verdict: take them, enter a folder, report a
 * silent disk or refuse. PathsToLookAt names the paths needed, LookAt collects facts about them
 * and Decide judges by those facts without touching the disk. The three must agree on the suffix
 * and the parent folders, which is why wantsSuffix, withSuffix and folderOf are shared between the
 * first and the last. A path without facts is treated as one that gave no answer, not as missing.
 */
#include "controls/dialogs/CFileDialogChoice.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace {

using Facts = CFileDialogChoice::Facts;
using Kind = Facts::Kind;
using Answer = CFileDialogChoice::Answer;
using Verdict = CFileDialogChoice::Verdict;

// Works on the text alone: "/a/b" gives "/a", while "/a" gives "/" and not an empty string.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A dot anywhere in the last part counts as a suffix: "/v1.2/report" gets one added,
// "/v1/report.2" does not. Several paths are left as they are.
bool wantsSuffix(const CFileDialogChoice::Mode& mode, const QStringList& paths)
{
    return paths.size() == 1 && mode.fileMode != QFileDialog::Directory && !mode.defaultSuffix.isEmpty()
           && !paths.constFirst().section(u'/', -1).contains(u'.');
}

QString withSuffix(const CFileDialogChoice::Mode& mode, const QString& path)
{
    return path + u'.' + mode.defaultSuffix;
}

QString errorText(int error)
{
    char buffer[256] = {};
    // The GNU form: the text may or may not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString linkTarget(const QByteArray& path)
{
    // readlink writes no terminating zero, so the returned size decides where the target ends. A
    // failure gives an empty string, which the callers read as no dangling link.
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
    return size > 0 ? LocalFileName::Decode(target.left(size)) : QString();
}

// The empty answer carries the default verdict, Refused, so the dialog stays without a choice
// after the warning.
Answer refused(QWidget* owner, const QString& caption, const QString& text)
{
    CMessageBox::Show(owner, text, caption, MessageIcon::Warning);
    return {};
}

// Why a path that is not there could not be taken: a dangling link, a
// folder that cannot be read, or simply nothing there (`notFound`).
Answer missing(QWidget* owner, const QString& caption, const QString& path, const Facts& facts, const QString& notFound)
{
    if (!facts.danglingTarget.isEmpty())
        return refused(owner, caption,
                       QStringLiteral("%1\nThe link leads to %2, which is not there.")
                           .arg(LocalFileName::Display(path), LocalFileName::Display(facts.danglingTarget)));
    if (!facts.reason.isEmpty())
        return refused(
            owner, caption,
            QStringLiteral("%1\nIt cannot be looked at: %2.").arg(LocalFileName::Display(path), facts.reason));
    return refused(owner, caption, notFound.arg(LocalFileName::Display(path)));
}

QString folderNotFoundText()
{
    return QStringLiteral("%1\nDirectory not found.\nPlease verify the correct directory name was given.");
}

QString fileNotFoundText()
{
    return QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.");
}

Answer silent(const QString& path)
{
    return {Verdict::Silent, {}, path};
}

// A look that was cancelled or never made must not read as "not found", hence NoAnswer as the
// default.
Facts factsIn(const CFileDialogChoice::FactsByPath& facts, const QString& path)
{
    return facts.value(path, Facts{Kind::NoAnswer, {}, {}});
}

Answer chooseFolder(const QString& path, const Facts& facts, QWidget* owner, const QString& caption)
{
    switch (facts.kind) {
    case Kind::NoAnswer: return silent(path);
    case Kind::Folder: return {Verdict::Take, {path}, {}};
    case Kind::Missing: return missing(owner, caption, path, facts, folderNotFoundText());
    case Kind::Other: break;
    }
    return refused(owner, caption, folderNotFoundText().arg(LocalFileName::Display(path)));
}

// A file to be written: its folder must be there; one already there is
// replaced only when the user says so.
Answer checkNewFile(const CFileDialogChoice::Mode& mode, const QString& path, const CFileDialogChoice::FactsByPath& all,
                    QWidget* owner, const QString& caption)
{
    const Facts facts = factsIn(all, path);
    // Nothing at all is at the path, so it can be created if its folder is there. A dangling link
    // or an unreadable path is also Missing but goes on to the warning below.
    if (facts.kind == Kind::Missing && facts.danglingTarget.isEmpty() && facts.reason.isEmpty()) {
        const Facts folder = factsIn(all, folderOf(path));
        if (folder.kind == Kind::NoAnswer)
            return silent(path);
        if (folder.kind != Kind::Folder)
            return missing(owner, caption, folderOf(path), folder, folderNotFoundText());
        return {Verdict::Take, {path}, {}};
    }
    if (facts.kind == Kind::Missing)
        return missing(owner, caption, path, facts, fileNotFoundText());
    // Something is there already. The question belongs to saving alone; in open mode the path is
    // taken without it.
    if (mode.acceptMode == QFileDialog::AcceptSave && mode.confirmOverwrite) {
        MessageRequest question;
        question.text =
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(LocalFileName::Display(path));
        question.caption = caption;
        question.icon = MessageIcon::Warning;
        question.buttons = MessageButtons::YesNo;
        // Whatever is not a Yes, closing the box included, refuses the choice.
        if (CMessageBox::Show(owner, question).result != MessageResult::Yes)
            return {};
    }
    return {Verdict::Take, {path}, {}};
}

// Paths grouped by folder, each group in the order first met.
std::vector<QStringList> byFolder(const QStringList& paths)
{
    // groupOf maps a folder to its position in groups: "/a/1", "/b/2", "/a/3" become {"/a/1",
    // "/a/3"} and {"/b/2"}.
    std::vector<QStringList> groups;
    QHash<QString, size_t> groupOf;
    for (const QString& path : paths) {
        const QString folder = folderOf(path);
        const auto known = groupOf.constFind(folder);
        if (known != groupOf.constEnd()) {
            groups[*known] << path;
            continue;
        }
        groupOf.insert(folder, groups.size());
        groups.push_back({path});
    }
    return groups;
}

} // namespace

QStringList CFileDialogChoice::PathsToLookAt(const Mode& mode, const QStringList& paths, const QString& folder)
{
    // A folder chooser judges one path, the same one that Decide picks.
    if (mode.fileMode == QFileDialog::Directory)
        return {paths.isEmpty() ? folder : paths.constFirst()};
    QStringList looks = paths;
    // The bare name stays in the list beside the suffixed one, because Decide must know whether it
    // is a folder. "/d/report" with suffix "pdf" in AnyFile mode gives "/d/report",
    // "/d/report.pdf" and "/d".
    if (wantsSuffix(mode, paths))
        looks << withSuffix(mode, paths.constFirst());
    if (mode.fileMode == QFileDialog::AnyFile) {
        // Walks a copy, since the loop appends to the list it reads from.
        for (const QString& path : QStringList(looks))
            looks << folderOf(path);
    }
    looks.removeDuplicates();
    return looks;
}

CFileDialogChoice::Facts CFileDialogChoice::FactsOf(const QString& path)
{
    const QByteArray encoded = LocalFileName::Encode(path);
    struct stat info {
    };
    // A C string would end at the zero byte and the look would be at some other path, so such a
    // name counts as not there.
    if (encoded.contains('\0'))
        return {};
    // lstat comes first so that a link is seen even when its target is gone. ENOENT and ENOTDIR
    // mean that nothing is there; other errors keep their text, as the path may exist.
    if (::lstat(encoded.constData(), &info) != 0) {
        const int error = errno;
        return {Kind::Missing, error == ENOENT || error == ENOTDIR ? QString() : errorText(error), {}};
    }
    // For a link, stat overwrites info with the target's data, so a link to a folder counts as a
    // folder. ENOENT here means that the link dangles.
    if (S_ISLNK(info.st_mode) && ::stat(encoded.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {Kind::Missing, {}, linkTarget(encoded)};
        return {Kind::Missing, errorText(error), {}};
    }
    return {S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other, {}, {}};
}

CFileDialogChoice::FactsByPath CFileDialogChoice::LookAt(const QStringList& paths, const std::atomic<bool>& cancel)
{
    FactsByPath facts;
    for (const QStringList& group : byFolder(paths)) {
        // The flag is read before each bite, not inside one. 600 files in one folder take three
        // looks, of 256, 256 and 88 paths.
        for (qsizetype at = 0; at < group.size() && !cancel; at += kBite) {
            const QStringList bite = group.mid(at, kBite);
            // The paths of a bite share a folder, so the first one can stand for the place being
            // asked. Without an answer the whole bite becomes NoAnswer.
            const auto found = CBoundedPathQuery::Ask<QList<Facts>>(bite.constFirst(), [bite] {
                QList<Facts> looked;
                for (const QString& path : bite)
                    looked << FactsOf(path);
                return looked;
            });
            for (qsizetype k = 0; k < bite.size(); ++k)
                facts.insert(bite.at(k), found ? found->at(k) : Facts{Kind::NoAnswer, {}, {}});
        }
    }
    return facts;
}

CFileDialogChoice::Answer CFileDialogChoice::Decide(const Mode& mode, const QStringList& paths, const QString& folder,
                                                    const FactsByPath& facts, QWidget* owner, const QString& caption)
{
    if (mode.fileMode == QFileDialog::Directory) {
        const QString path = paths.isEmpty() ? folder : paths.constFirst();
        return chooseFolder(path, factsIn(facts, path), owner, caption);
    }
    if (paths.isEmpty())
        return {};
    QStringList taken = paths;
    // The kind is taken before a suffix is added, so that naming an existing folder enters it.
    const Kind first = factsIn(facts, taken.constFirst()).kind;
    if (taken.size() == 1 && first == Kind::Folder)
        return {Verdict::Enter, {}, taken.constFirst()};
    // As users know it: "report" saves "report.pdf", a folder's name aside.
    if (wantsSuffix(mode, taken) && first != Kind::NoAnswer)
        taken.front() = withSuffix(mode, taken.constFirst());
    // The first path that fails ends the check, so either all the paths are taken or none.
    for (const QString& path : taken) {
        const Facts found = factsIn(facts, path);
        if (found.kind == Kind::NoAnswer)
            return silent(path);
        if (mode.fileMode == QFileDialog::AnyFile) {
            const Answer answer = checkNewFile(mode, path, facts, owner, caption);
            if (answer.verdict != Verdict::Take)
                return answer;
        } else if (found.kind == Kind::Missing) {
            return missing(owner, caption, path, found, fileNotFoundText());
        } else if (found.kind != Kind::Other) {
            // A folder cannot be opened as a file, for example when it was chosen among several
            // paths.
            return refused(owner, caption, fileNotFoundText().arg(LocalFileName::Display(path)));
        }
    }
    return {Verdict::Take, taken, {}};
}
