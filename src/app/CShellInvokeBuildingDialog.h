#pragma once

#include "DragDropFileItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Reads the list file a file-manager menu wrote and makes one file record
// per selected name, in file order. It has no window: the list is read at
// once on the GUI thread before the build starts.
//
// The file is read in chunks that end after their last line feed; the
// three values come from the first chunk; later chunks hold names only.
// Names and values are decoded with the locale. A line of any length is
// taken whole; a value ends at CR or LF. Only a regular file is read.
class CShellInvokeBuildingDialog
{
public:
    void SetListFilePath(const QString& path) { m_listFilePath = path; }

    // True when the file exists, could be read and its records are made.
    bool ReadListFile();

    int GetFileCount() const { return static_cast<int>(m_selectedPaths.size()); }
    // 0 .. n-1, the positions of the records.
    std::vector<int> GetItemIndexes() const;
    const DragDropFileItem& GetItem(int index) const { return m_items.at(index); }

    QString GetCurrentFolder() const { return m_currentFolder; }
    QString GetBuildingMode() const { return m_buildingMode; }
    QString GetDestinationPDFFile() const { return m_destinationPDFFile; }
    const QStringList& GetSelectedPaths() const { return m_selectedPaths; }

    // One chunk of the file, as the reader hands it on (`chunk` counts
    // from 1). Public for the tests of the seams.
    void ParseListChunk(const QByteArray& text, int chunk);

private:
    bool ReadShellInvokeListFile();
    void CreateItems();
    static QString ValueAfterTag(const QByteArray& text, const char* tag, bool& found);

    QString m_listFilePath;
    QString m_currentFolder;
    QString m_buildingMode;
    QString m_destinationPDFFile;
    QStringList m_selectedPaths;
    std::vector<DragDropFileItem> m_items;
};
