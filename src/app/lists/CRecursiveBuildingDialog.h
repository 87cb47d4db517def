#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CProgressCoalescer;
class QLabel;
class QPushButton;

// "Recursive Building": walks a build's sources on a worker while it shows
// the file being read and the number found. Cancel (or the close box)
// stops the walk at its next file; the dialog closes when the worker has
// ended, so the records are whole when the build starts.
class CRecursiveBuildingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CRecursiveBuildingDialog(QWidget* parent = nullptr);
    ~CRecursiveBuildingDialog() override;

    // Walks `roots` (a snapshot taken on the GUI thread) and returns the
    // files found, all of them or those found until Cancel.
    std::vector<DragDropFileItem> Run(const std::vector<DragDropFileItem>& roots);

    // What the last walk could not read, for the build's message: the
    // first few as "path: reason", and how many there were.
    const QStringList& NotReadShown() const { return m_notReadShown; }
    int NotReadCount() const { return m_notReadCount; }
    // The message naming them; empty when the walk read everything.
    QString NotReadReport() const;

    bool IsCancelled() const { return m_cancel.load(); }
    QLabel* CurrentFileField() const { return m_currentFile; }
    QLabel* TotalFilesField() const { return m_totalFiles; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    void SetCurrentFile(const QString& path);
    void SetTotalFiles(int total);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finishWalk();

    QLabel* m_currentFile;
    QLabel* m_totalFiles;
    QPushButton* m_cancelButton;
    CProgressCoalescer* m_progress;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    std::vector<DragDropFileItem> m_records;
    bool m_walking = false;
    QStringList m_notReadShown; // written by the worker while it walks
    int m_notReadCount = 0;
};
