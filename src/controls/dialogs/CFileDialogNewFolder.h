#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;

// New Folder in a file dialog: the name is asked in place (a field under
// the dialog's list, "New Folder" offered and selected; Enter makes it,
// Escape lets it be) and the folder is made on a worker through the door,
// so a disk that is slow or does not answer never holds the dialog. Made
// says which name was made; a refusal or failure is told with its reason.
class CFileDialogNewFolder : public QWidget
{
    Q_OBJECT
public:
    explicit CFileDialogNewFolder(QWidget* parent = nullptr);
    ~CFileDialogNewFolder() override;

    // Asks for the name of a new folder in `folder`.
    void Ask(const QString& folder);
    // Whether a folder is being made.
    bool Making() const { return m_making; }

    // Why a name cannot be a new folder's ("" when it can).
    static QString RefusalOf(const QString& name);

signals:
    // The folder `name` was made in `folder`.
    void Made(const QString& folder, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make();
    void finish(quint64 serial, const QString& folder, const QString& name, const QString& failure);
    void tell(const QString& text);

    QLineEdit* m_name = nullptr;
    QString m_folder;
    quint64 m_serial = 0;
    bool m_making = false;
};
