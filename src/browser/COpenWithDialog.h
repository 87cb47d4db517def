#pragma once

#include "platform/CDesktopApplications.h"

#include <QDialog>

#include <vector>

class QListWidget;

// "Open With": the desktop's applications for a file's type, the default first.
class COpenWithDialog : public QDialog
{
    Q_OBJECT
public:
    explicit COpenWithDialog(const QString& path, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    // The chosen application; nullptr when there is none.
    const CDesktopApplications::Application* Chosen() const;

private:
    QListWidget* m_list;
    std::vector<CDesktopApplications::Application> m_applications;
};
