/*
 * Reads a list file in two steps: ReadShellInvokeListFile collects full paths chunk by chunk, then
 * CreateItems makes a record from each path. ParseListChunk keeps what it finds in members, so the
 * folder from chunk 1 also prefixes the names in later chunks. ReadListFile runs both steps and
 * needs the file's path set first.
 */
#include "CShellInvokeBuildingDialog.h"

#include "ShellInvokeListFormat.h"

#include <QFile>
#include <QFileInfo>

#include <numeric>

namespace Format = ShellInvokeListFormat;

bool CShellInvokeBuildingDialog::ReadListFile()
{
    // Only a regular file: a FIFO or device would block or never end.
    const QFileInfo info(m_listFilePath);
    if (m_listFilePath.isEmpty() || !info.exists() || !info.isFile())
        return false;
    if (!ReadShellInvokeListFile())
        return false;
    CreateItems();
    return true;
}

bool CShellInvokeBuildingDialog::ReadShellInvokeListFile()
{
    m_selectedPaths.clear();
    QFile file(m_listFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 position = 0;
    int chunk = 0;
    QByteArray text = file.read(Format::kChunkSize);
    if (!text.isEmpty())
        ++chunk;
    // Each round seeks to just after the chunk's last line feed, so a line cut by the chunk's end
    // is read again from its start. With "a.pdf\r\nb.p" read, position grows by 7 and the next
    // chunk begins at "b.p".
    while (!text.isEmpty()) {
        // The text ends at its first zero byte, as a C string would.
        const qsizetype zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        const qsizetype lastLineFeed = text.lastIndexOf('\n');
        // With no line feed left, as after a cut at a zero byte, position could not advance and
        // the loop would never end.
        if (lastLineFeed < 0)
            break;
        position += lastLineFeed + 1;
        ParseListChunk(text, chunk);
        if (!file.seek(position))
            break;
        text = file.read(Format::kChunkSize);
        if (!text.isEmpty())
            ++chunk;
    }
    return true;
}

QString CShellInvokeBuildingDialog::ValueAfterTag(const QByteArray& text, const char* tag, bool& found)
{
    const qsizetype at = text.indexOf(tag);
    found = at >= 0;
    if (!found)
        return {};
    // The 2 skips the CR LF after the tag: "<Building Mode>" at 0 is 15 bytes long, so its value
    // starts at 17. When the text ends with the tag, the value is empty but still found.
    const qsizetype start = std::min<qsizetype>(at + qstrlen(tag) + 2, text.size());
    qsizetype end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return QString::fromLocal8Bit(text.mid(start, end - start));
}

void CShellInvokeBuildingDialog::ParseListChunk(const QByteArray& text, int chunk)
{
    if (chunk == 1) {
        bool found = false;
        QString value = ValueAfterTag(text, Format::kBuildingModeTag, found);
        if (found)
            m_buildingMode = value;
        // The folder has to be known before the names below are joined to it. The added slash
        // makes "/home/u" and "a.pdf" into "/home/u/a.pdf".
        value = ValueAfterTag(text, Format::kCurrentFolderTag, found);
        if (found)
            m_currentFolder = (value.isEmpty() || value.endsWith(u'/')) ? value : value + u'/';
        value = ValueAfterTag(text, Format::kDestinationTag, found);
        if (found)
            m_destinationPDFFile = value;
    }
    const qsizetype tag = text.indexOf(Format::kSelectedFilesTag);
    qsizetype start = tag < 0 ? 0 : std::min<qsizetype>(tag + qstrlen(Format::kSelectedFilesTag) + 2, text.size());
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        // A name counts only when its CR LF is in this chunk too; a cut one is left for the next
        // read.
        if (end + 1 >= text.size() || text[end] != '\r' || text[end + 1] != '\n')
            break;
        m_selectedPaths.append(m_currentFolder + QString::fromLocal8Bit(text.mid(start, end - start)));
        start = end + 2;
    }
}

void CShellInvokeBuildingDialog::CreateItems()
{
    m_items.clear();
    m_items.reserve(m_selectedPaths.size());
    for (const QString& path : std::as_const(m_selectedPaths)) {
        DragDropFileItem item;
        item.FullPath = path;
        item.FileName = path.section(u'/', -1);
        item.Attributes = 32; // archive
        item.Size = 0;
        item.IconIndex = -1;
        item.RotationText = QStringLiteral("0");
        m_items.push_back(std::move(item));
    }
}

std::vector<int> CShellInvokeBuildingDialog::GetItemIndexes() const
{
    std::vector<int> indexes(m_items.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    return indexes;
}
