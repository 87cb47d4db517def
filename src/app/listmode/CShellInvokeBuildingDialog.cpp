/*
 * Turns a list file into names and build settings. Read loads the bytes up to the size limit,
 * ParseListText picks the parser by the first line, and the parser fills a Contents; Apply then
 * stores it for the getters. Trouble takes one of two ways: `error` makes the whole list unusable,
 * while `notRead` collects what was left out of a list that is still used. The parsers and
 * readCapped write errors as sentence ends without a subject, and Read puts the file's name before
 * them.
 */
#include "app/listmode/CShellInvokeBuildingDialog.h"

#include "app/listmode/ShellInvokeListFormat.h"
#include "engine/sources/FileRecord.h"
#include "platform/LocalFileName.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>

namespace Format = ShellInvokeListFormat;

namespace {

// With 12 unread names the report shows ten and then "and 2 more."
constexpr int kMaxReportedNames = 10;

QString quoted(const QString& path)
{
    return u'"' + LocalFileName::Display(path) + u'"';
}

QString withSlash(const QString& folder)
{
    // An empty folder stays empty: a "/" added to it would turn a relative name into a path from
    // the root.
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

QString lineText(int line)
{
    return QStringLiteral("line %1").arg(line);
}

// A zero byte ends a name wherever it meets the system: the list would
// name a shorter path than it holds, so it is not used at all.
QString zeroByteIn(int line)
{
    return QStringLiteral("holds a zero byte in %1").arg(lineText(line));
}

// The value line after the first tag line in `head`, and its number;
// false when there is none.
bool valueAfterTag(const QByteArray& head, const char* tag, QByteArray& value, int& line)
{
    const qsizetype at = head.indexOf(tag);
    if (at < 0)
        return false;
    // The 2 is the CR LF after the tag. When the head ends right behind the tag, min() keeps
    // `start` inside it and the value comes out empty.
    const qsizetype start = std::min<qsizetype>(at + qstrlen(tag) + 2, head.size());
    qsizetype end = start;
    while (end < head.size() && head[end] != '\r' && head[end] != '\n')
        ++end;
    value = head.mid(start, end - start);
    line = int(head.left(start).count('\n')) + 1;
    return true;
}

// The folder or destination value of a first-version file; false (with
// the error set) when it holds a zero byte.
bool pathValueAfterTag(const QByteArray& head, const char* tag, QString& value,
                       CShellInvokeBuildingDialog::Contents& contents)
{
    QByteArray bytes;
    int line = 0;
    // A tag that is not there is no error; `value` keeps what it had.
    if (!valueAfterTag(head, tag, bytes, line))
        return true;
    if (bytes.contains('\0')) {
        contents.error = zeroByteIn(line);
        return false;
    }
    value = LocalFileName::Decode(bytes);
    return true;
}

bool hasAnyTag(const QByteArray& head)
{
    for (const char* tag :
         {Format::kBuildingModeTag, Format::kCurrentFolderTag, Format::kDestinationTag, Format::kSelectedFilesTag}) {
        if (head.contains(tag))
            return true;
    }
    return false;
}

QByteArray unescaped(QByteArrayView line)
{
    // The view is made with its length, so it covers the whole line even past a zero byte.
    const std::string_view text(line.constData(), std::size_t(line.size()));
    return QByteArray::fromStdString(Format::UnescapeLine(text));
}

// First version: bytes as they stand, lines ended by CR LF, the tags
// within the first chunk; in later chunks every line is a name.
void parseFirstVersion(const QByteArray& text, CShellInvokeBuildingDialog::Contents& contents)
{
    const QByteArray head = text.left(Format::kChunkSize);
    if (!hasAnyTag(head)) {
        contents.error = QStringLiteral("holds no file list");
        return;
    }
    QByteArray value;
    int valueLine = 0;
    if (valueAfterTag(head, Format::kBuildingModeTag, value, valueLine))
        contents.buildingMode = LocalFileName::Decode(value);
    if (!pathValueAfterTag(head, Format::kCurrentFolderTag, contents.currentFolder, contents)
        || !pathValueAfterTag(head, Format::kDestinationTag, contents.destinationPDFFile, contents))
        return;
    contents.currentFolder = withSlash(contents.currentFolder);
    const qsizetype tag = head.indexOf(Format::kSelectedFilesTag);
    qsizetype start = tag < 0 ? 0 : std::min<qsizetype>(tag + qstrlen(Format::kSelectedFilesTag) + 2, text.size());
    // Each complete name ends in CR LF, so the number of LFs is at least the number of names, and
    // the names' bytes cannot exceed the text left.
    contents.names.Reserve(text.size() - start, text.count('\n'));
    int line = int(text.left(start).count('\n')) + 1;
    while (start < text.size()) {
        // Looks for the CR LF pair and not for a single LF, so a bare LF stays inside the name and
        // is noticed below.
        const qsizetype end = text.indexOf("\r\n", start);
        if (end < 0) {
            contents.notRead.append(QStringLiteral("%1: the last line is not complete").arg(lineText(line)));
            break;
        }
        const QByteArrayView name(text.constData() + start, end - start);
        // Tested before the line break, so a zero byte refuses the list even in a name that would
        // only have been left out.
        if (name.contains('\0')) {
            contents.error = zeroByteIn(line);
            return;
        }
        if (name.contains('\n'))
            contents.notRead.append(QStringLiteral("%1: a name holding a line break").arg(lineText(line)));
        else
            contents.names.Append(name);
        line += int(name.count('\n')) + 1;
        start = end + 2;
    }
}

// The lines of `text` one after another, each without its LF and a CR
// before it; the text after the last LF is no line.
class LineReader
{
public:
    // Keeps a reference, and the lines given out point into the same bytes, so `text` must outlive
    // the reader and be left unchanged.
    explicit LineReader(const QByteArray& text)
        : m_text(text)
    {
    }

    bool Next(QByteArrayView& line)
    {
        const qsizetype end = m_text.indexOf('\n', m_start);
        if (end < 0)
            return false;
        line = QByteArrayView(m_text.constData() + m_start, end - m_start);
        // Takes off one CR at most, so lines ended by LF and by CR LF read the same.
        if (line.endsWith('\r'))
            line.chop(1);
        m_start = end + 1;
        ++m_number;
        return true;
    }

    // The number of the line Next gave last, counted from 1; 0 before the first.
    int Number() const { return m_number; }
    // Has its meaning once Next has returned false: bytes are then left only if the text does not
    // end in LF. For "a\nb" the reader stops at 2 of 3 bytes.
    bool Unfinished() const { return m_start < m_text.size(); }

private:
    const QByteArray& m_text;
    qsizetype m_start = 0;
    int m_number = 0;
};

bool isTagLine(QByteArrayView line)
{
    return line == Format::kBuildingModeTag || line == Format::kCurrentFolderTag || line == Format::kDestinationTag
           || line == Format::kSelectedFilesTag;
}

// Second version: one escaped value or name per line.
void parseSecondVersion(const QByteArray& text, CShellInvokeBuildingDialog::Contents& contents)
{
    contents.namesMayBeAbsolute = true;
    LineReader lines(text);
    QByteArrayView line;
    // ParseListText has already found this line with its LF, so the call cannot fail.
    lines.Next(line); // the version line
    bool anyTag = false;
    while (lines.Next(line)) {
        // Compared before unescaping, on the line as it stands in the file.
        const bool isTag = isTagLine(line);
        anyTag = anyTag || isTag;
        if (line == Format::kSelectedFilesTag)
            break;
        QByteArrayView next;
        // Lines outside a tag and its value are skipped. A tag takes the next line as its value
        // whatever that holds, even the text of another tag.
        if (!isTag || !lines.Next(next))
            continue;
        const QByteArray bytes = unescaped(next);
        // The building mode may hold a zero byte, since it is not used here as a path.
        if (bytes.contains('\0') && line != Format::kBuildingModeTag) {
            // The reader has moved on to the value, so this is the value's line and not the tag's.
            contents.error = zeroByteIn(lines.Number());
            return;
        }
        // When a tag comes twice, the later value replaces the earlier one.
        const QString value = LocalFileName::Decode(bytes);
        if (line == Format::kBuildingModeTag)
            contents.buildingMode = value;
        else if (line == Format::kCurrentFolderTag)
            contents.currentFolder = withSlash(value);
        else
            contents.destinationPDFFile = value;
    }
    contents.names.Reserve(text.size(), text.count('\n'));
    // After the selected-files tag each line is a name, also one that reads like a tag. Without
    // that tag the loop above has used up the lines, and the list ends with no names.
    while (lines.Next(line)) {
        const std::string name = Format::UnescapeLine(std::string_view(line.data(), std::size_t(line.size())));
        // Searched after unescaping, in the bytes that will be stored as the name.
        if (name.find('\0') != std::string::npos) {
            contents.error = zeroByteIn(lines.Number());
            return;
        }
        contents.names.Append(QByteArrayView(name.data(), qsizetype(name.size())));
    }
    // A missing tag is reported before an unfinished line, as the file is then no list at all.
    if (!anyTag)
        contents.error = QStringLiteral("holds no file list");
    else if (lines.Unfinished())
        contents.notRead.append(QStringLiteral("%1: the last line is not complete").arg(lineText(lines.Number() + 1)));
}

// The file's bytes, at most the format's limit; only a regular file is
// read (a FIFO or device would block or never end).
QByteArray readCapped(const QString& path, CShellInvokeBuildingDialog::Contents& contents, bool& cut)
{
    cut = false;
    const QByteArray encoded = LocalFileName::Encode(path);
    struct stat info {
    };
    // The type is asked for before the file is opened, because merely opening a device can have an
    // effect on it.
    if (path.isEmpty() || ::stat(encoded.constData(), &info) != 0) {
        contents.error = QStringLiteral("does not exist");
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        contents.error = QStringLiteral("is not a regular file");
        return {};
    }
    // Should the path have become something else since the stat, O_NONBLOCK keeps the opening of a
    // FIFO from waiting for a writer and O_NOCTTY keeps a terminal from becoming the program's
    // controlling one.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    QFile file;
    // The fstat asks the opened file itself, as the path may lead elsewhere by now. With
    // AutoCloseHandle the descriptor belongs to `file` after a successful open and is closed with
    // it.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        contents.error = QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    // One byte more than the limit is asked for, which tells a longer file from one of exactly the
    // limit.
    QByteArray text = file.read(Format::kMaxFileSize + 1);
    if (text.size() > Format::kMaxFileSize) {
        cut = true;
        text.truncate(Format::kMaxFileSize);
    }
    return text;
}

} // namespace

CShellInvokeBuildingDialog::Contents CShellInvokeBuildingDialog::ParseListText(const QByteArray& text)
{
    Contents contents;
    // The version text must fill the whole first line; a line that only begins with it goes to the
    // first-version parser.
    if (text.startsWith(QByteArray(Format::kVersion2) + '\n')
        || text.startsWith(QByteArray(Format::kVersion2) + "\r\n"))
        parseSecondVersion(text, contents);
    else
        parseFirstVersion(text, contents);
    return contents;
}

CShellInvokeBuildingDialog::Contents CShellInvokeBuildingDialog::Read(const QString& listFilePath)
{
    Contents contents;
    bool cut = false;
    QByteArray text = readCapped(listFilePath, contents, cut);
    // Without any LF, lastIndexOf gives -1 and the text becomes empty. Left in place, the partial
    // line would be reported a second time as not complete.
    if (contents.error.isEmpty()) {
        // A list cut at the limit loses its unfinished last line, which
        // the report below names with the rest.
        if (cut)
            text.truncate(text.lastIndexOf('\n') + 1);
        contents = ParseListText(text);
        // Added after parsing, because the assignment above replaces the whole of `contents`.
        if (cut)
            contents.notRead.append(QStringLiteral("everything after the first %1 MB").arg(Format::kMaxFileSize >> 20));
    }
    if (!contents.error.isEmpty())
        contents.error = QStringLiteral("The list file %1 %2.").arg(quoted(listFilePath), contents.error);
    return contents;
}

bool CShellInvokeBuildingDialog::Apply(Contents contents)
{
    // A list with an error is stored too, so that GetErrorText can tell it. Its names are dropped,
    // since a parser may have stored some before it met the error, and GetFileCount then gives 0.
    m_contents = std::move(contents);
    if (!m_contents.error.isEmpty()) {
        m_contents.names = CListFileNames();
        return false;
    }
    return true;
}

bool CShellInvokeBuildingDialog::ReadListFile()
{
    return Apply(Read(m_listFilePath));
}

QString CShellInvokeBuildingDialog::GetReadingReport() const
{
    const QStringList& notRead = m_contents.notRead;
    if (notRead.isEmpty())
        return {};
    QString text = QStringLiteral("Some names of the list file %1 could not be read and were not built:")
                       .arg(quoted(m_listFilePath));
    for (int i = 0; i < std::min<int>(int(notRead.size()), kMaxReportedNames); ++i)
        text += QStringLiteral("\n") + notRead.at(i);
    if (notRead.size() > kMaxReportedNames)
        text += QStringLiteral("\nand %1 more.").arg(notRead.size() - kMaxReportedNames);
    return text;
}

QString CShellInvokeBuildingDialog::Contents::SelectedPath(qsizetype index) const
{
    return names.PathAt(index, currentFolder, namesMayBeAbsolute);
}

QStringList CShellInvokeBuildingDialog::Contents::SelectedPaths() const
{
    QStringList paths;
    paths.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        paths.append(SelectedPath(i));
    return paths;
}

DragDropFileItem CShellInvokeBuildingDialog::GetItem(int index) const
{
    // `index` must be below GetFileCount().
    const QString path = m_contents.SelectedPath(index);
    // For /home/a/b.pdf the folder part is /home/a/ and the name b.pdf. A path without "/" gives
    // -1 + 1 = 0: an empty folder and the whole text as the name.
    const qsizetype name = path.lastIndexOf(u'/') + 1;
    return FileRecord::FromName(path.left(name), LocalFileName::Encode(path.mid(name)));
}

std::vector<int> CShellInvokeBuildingDialog::GetItemIndexes() const
{
    std::vector<int> indexes(size_t(m_contents.SelectedCount()));
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}
