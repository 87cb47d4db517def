#include "controls/dialogs/CFileDialogChoice.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CBoundedPathQuery.h"

#include <QList>

namespace {

using Kind = CBoundedPathQuery::Kind;
using Answer = CFileDialogChoice::Answer;
using Verdict = CFileDialogChoice::Verdict;

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

Answer refused(QWidget* owner, const QString& caption, const QString& text)
{
    CMessageBox::Show(owner, text, caption, MessageIcon::Warning);
    return {};
}

Answer folderNotFound(QWidget* owner, const QString& caption, const QString& folder)
{
    return refused(
        owner, caption,
        QStringLiteral("%1\nDirectory not found.\nPlease verify the correct directory name was given.").arg(folder));
}

Answer silent(const QString& path)
{
    return {Verdict::Silent, {}, path};
}

Answer chooseFolder(const QString& path, QWidget* owner, const QString& caption)
{
    switch (CBoundedPathQuery::KindOf(path)) {
    case Kind::NoAnswer: return silent(path);
    case Kind::Folder: return {Verdict::Take, {path}, {}};
    case Kind::Missing:
    case Kind::Other: break;
    }
    return folderNotFound(owner, caption, path);
}

// A file to be written: its folder must be there; one already there is
// replaced only when the user says so.
Answer checkNewFile(const CFileDialogChoice::Mode& mode, const QString& path, Kind kind, QWidget* owner,
                    const QString& caption)
{
    if (kind == Kind::Missing) {
        const Kind folder = CBoundedPathQuery::KindOf(folderOf(path));
        if (folder == Kind::NoAnswer)
            return silent(path);
        if (folder != Kind::Folder)
            return folderNotFound(owner, caption, folderOf(path));
        return {Verdict::Take, {path}, {}};
    }
    if (mode.acceptMode == QFileDialog::AcceptSave && mode.confirmOverwrite) {
        MessageRequest question;
        question.text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path);
        question.caption = caption;
        question.icon = MessageIcon::Warning;
        question.buttons = MessageButtons::YesNo;
        if (CMessageBox::Show(owner, question).result != MessageResult::Yes)
            return {};
    }
    return {Verdict::Take, {path}, {}};
}

} // namespace

CFileDialogChoice::Answer CFileDialogChoice::Check(const Mode& mode, const QStringList& paths, const QString& folder,
                                                   QWidget* owner, const QString& caption)
{
    if (mode.fileMode == QFileDialog::Directory)
        return chooseFolder(paths.isEmpty() ? folder : paths.constFirst(), owner, caption);
    if (paths.isEmpty())
        return {};
    QStringList taken = paths;
    QList<Kind> kinds;
    for (const QString& path : taken)
        kinds << CBoundedPathQuery::KindOf(path);
    if (taken.size() == 1 && kinds.constFirst() == Kind::Folder)
        return {Verdict::Enter, {}, taken.constFirst()};
    // As users know it: "report" saves "report.pdf", a folder's name aside.
    if (taken.size() == 1 && kinds.constFirst() != Kind::NoAnswer && !mode.defaultSuffix.isEmpty()
        && !taken.constFirst().section(u'/', -1).contains(u'.')) {
        taken.front() += u'.' + mode.defaultSuffix;
        kinds.front() = CBoundedPathQuery::KindOf(taken.constFirst());
    }
    for (qsizetype k = 0; k < taken.size(); ++k) {
        const QString& path = taken.at(k);
        if (kinds.at(k) == Kind::NoAnswer)
            return silent(path);
        if (mode.fileMode == QFileDialog::AnyFile) {
            const Answer answer = checkNewFile(mode, path, kinds.at(k), owner, caption);
            if (answer.verdict != Verdict::Take)
                return answer;
        } else if (kinds.at(k) != Kind::Other) {
            return refused(
                owner, caption,
                QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.").arg(path));
        }
    }
    return {Verdict::Take, taken, {}};
}
