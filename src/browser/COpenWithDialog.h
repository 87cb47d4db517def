#pragma once

#include "platform/CDesktopApplications.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

// "Open With": the desktop's applications for a file's type, the default
// first. Opens at once: until the application list and the type table
// have been read (CDesktopApplications), the list says "Loading…" and OK
// is off; it fills when they come.
class COpenWithDialog : public QDialog
{
    Q_OBJECT
public:
    explicit COpenWithDialog(const QString& path, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    // Whether the applications have come (none may be found).
    bool IsFilled() const { return m_filled; }
    // The chosen application; nullptr when there is none.
    const CDesktopApplications::Application* Chosen() const;

private:
    // Shows the applications once they are known.
    void fill();

    QString m_path;
    QListWidget* m_list;
    QPushButton* m_ok = nullptr;
    bool m_filled = false;
    std::vector<CDesktopApplications::Application> m_applications;
};
