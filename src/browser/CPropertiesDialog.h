#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <atomic>
#include <memory>

class CDetachedWorkers;
class QFormLayout;
class QLabel;

// "Properties" of the items a user selected: of one file or folder its
// type, dates, size, permissions and, for a PDF file, the information the
// list read in the background; of several, their count, types, place and
// total size. What the list does not hold (permissions, owner, the size of
// what folders contain) is read on a worker while the dialog is shown and
// filled in when it comes; the dialog itself touches no file. Closing it
// stops the reading.
//
// A long value is laid out on a few lines and, when even these do not hold
// it, cut with an ellipsis and shown whole in its tool tip: the dialog
// fits a screen of 800 by 600 pixels.
class CPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    // Whether the size of what folders hold is read: not for whole volumes.
    enum class FolderSizes { Read, NotRead };

    // `items` must not be empty.
    explicit CPropertiesDialog(const QList<DragDropFileItem>& items, FolderSizes folderSizes = FolderSizes::Read,
                               QWidget* parent = nullptr);
    explicit CPropertiesDialog(const DragDropFileItem& item, QWidget* parent = nullptr);
    ~CPropertiesDialog() override;

    // The whole value beside a label ("" when there is no such line).
    QString Value(const QString& label) const;
    // The text the dialog shows beside it (cut when long) and its tool tip.
    QString ShownValue(const QString& label) const;
    QString ValueToolTip(const QString& label) const;
    // Whether what the worker reads has come.
    bool FactsRead() const { return m_factsRead; }

    // "rwxr-x---" for the permission bits of a path. Touches the path: not
    // for the GUI thread.
    static QString PermissionText(const QString& path);

    struct Facts;

signals:
    void factsRead();

private:
    void addOneItem(const DragDropFileItem& item);
    void addSelection(const QList<DragDropFileItem>& items);
    void startReading(const QList<DragDropFileItem>& items);
    void showFacts(const Facts& facts);
    void setLine(const QString& label, const QString& value);

    QFormLayout* m_form;
    QHash<QString, QLabel*> m_values;
    bool m_oneItem = false;
    bool m_oneFile = false;
    bool m_readFolders = true;
    bool m_factsRead = false;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::unique_ptr<CDetachedWorkers> m_workers;
};
