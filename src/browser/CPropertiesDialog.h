#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QDialog>

class QFormLayout;

// "Properties" of a file or folder: type, dates, size, permissions and, for
// a PDF file, the information the list read in the background. Shows what
// the file system's entry says; it reads no file's contents.
class CPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CPropertiesDialog(const DragDropFileItem& item, QWidget* parent = nullptr);

    // The value shown beside a label ("" when there is no such line).
    QString Value(const QString& label) const;

    // "rwxr-x---" for the permission bits of a path.
    static QString PermissionText(const QString& path);

private:
    void addLine(const QString& label, const QString& value);

    QFormLayout* m_form;
};
