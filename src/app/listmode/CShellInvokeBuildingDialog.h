#pragma once

#include "app/listmode/CListFileNames.h"
#include "engine/sources/DragDropFileItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Reads the list file a file-manager menu wrote and gives one file record
// per selected name, in file order. It has no window. Read() touches only
// the file and its result, so it may run on a worker thread; Apply() then
// takes the result on the GUI thread. The names are kept as their bytes and
// each record is made when it is asked for.
//
// Both versions of ShellInvokeListFormat are read: names and values keep
// their bytes (LocalFileName texts). At most kMaxFileSize bytes are read;
// a name that cannot be read (a first-version line holding a bare LF, an
// unfinished last line, the text beyond the size limit) is left out and
// named in the reading report; the names after it are read. A folder,
// destination or name holding a zero byte makes the whole list unusable:
// the error names its line.
class CShellInvokeBuildingDialog
{
public:
    struct Contents {
        QString buildingMode;
        QString currentFolder; // with a trailing "/" when not empty
        QString destinationPDFFile;
        CListFileNames names;
        bool namesMayBeAbsolute = false; // a name starting with "/" is a full path
        QStringList notRead; // what could not be read, one text each
        QString error; // why the file could not be used at all; empty when it could

        qsizetype SelectedCount() const { return names.size(); }
        QString SelectedPath(qsizetype index) const;
        QStringList SelectedPaths() const;
    };

    void SetListFilePath(const QString& path) { m_listFilePath = path; }

    // Reads the file at once: true when it could be read. GetErrorText()
    // says why not.
    bool ReadListFile();

    static Contents Read(const QString& listFilePath);
    // Takes a read list: true when it holds no error.
    bool Apply(Contents contents);

    int GetFileCount() const { return static_cast<int>(m_contents.SelectedCount()); }
    // 0 .. n-1, the positions of the records.
    std::vector<int> GetItemIndexes() const;
    // The record of name `index`, made now: nothing is asked of the disk.
    DragDropFileItem GetItem(int index) const;

    QString GetCurrentFolder() const { return m_contents.currentFolder; }
    QString GetBuildingMode() const { return m_contents.buildingMode; }
    QString GetDestinationPDFFile() const { return m_contents.destinationPDFFile; }
    QStringList GetSelectedPaths() const { return m_contents.SelectedPaths(); }
    QString GetErrorText() const { return m_contents.error; }
    // The names that were left out, for the build's closing message;
    // empty when every line was read.
    QString GetReadingReport() const;

    // The text of a whole list file, without reading it.
    static Contents ParseListText(const QByteArray& text);

private:
    QString m_listFilePath;
    Contents m_contents;
};
