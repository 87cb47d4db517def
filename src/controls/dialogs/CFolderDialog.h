#pragma once

#include <QPointer>
#include <QString>

class CStallSafeFileDialog;
class QWidget;

// Lets the user pick a folder. Made on the stack by its caller, run with
// DoModal and read with GetFolderPath after a result of 1.
class CFolderDialog
{
public:
    // Browse flags, kept for callers that pass them (every caller passes
    // 0x51); only the status-text flag changes what the dialog does.
    enum Flag : unsigned {
        BIF_RETURNONLYFSDIRS = 0x1,
        BIF_STATUSTEXT = 0x4,
        BIF_EDITBOX = 0x10,
        BIF_NEWDIALOGSTYLE = 0x40,
    };
    enum Result { IDOK = 1, IDCANCEL = 2, NoFileSystemPath = -1 };
    enum Notification { Initialized, SelectionChanged };

    static constexpr int kMaxPath = 2047;

    // The title is copied; an initial folder longer than kMaxPath is cut.
    CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, unsigned flags);
    virtual ~CFolderDialog();

    // 1 with the folder path set; -1 when the chosen item has no path in
    // the file system; 2 when cancelled. The path is unchanged unless 1.
    int DoModal();
    const QString& GetFolderPath() const { return m_folderPath; }
    void SetInitialFolder(const QString& path);
    const QString& GetInitialFolder() const { return m_initialFolder; }

    QWidget* GetParent() const { return m_parent; }
    const QString& GetTitle() const { return m_title; }
    unsigned GetFlags() const { return m_flags; }

    // While the chooser is open (from the notifications): select a folder,
    // show a status text.
    void SetSelection(const QString& path);
    void SetStatusText(const QString& text);
    const QString& GetSelection() const { return m_selection; }
    const QString& GetStatusText() const { return m_statusText; }

    // The folder the chooser starts in when no initial folder is set; an
    // empty path clears it. Nothing is asked of the disk: any path is
    // taken (true), made absolute; the chooser then shows the nearest
    // folder of it that stands, or says that its disk does not answer.
    bool SetRootFolder(const QString& path);
    const QString& GetRootFolder() const { return m_rootFolder; }
    // The text of the chooser's OK button (empty: the usual one).
    void SetOkText(const QString& text) { m_okText = text; }
    const QString& GetOkText() const { return m_okText; }

    // Called by the chooser; passes the notification to the operations below.
    void Notify(Notification notification, const QString& path);
    void Attach(CStallSafeFileDialog* chooser);

protected:
    virtual void OnInitialized();
    virtual void OnSelChanged(const QString& path);

private:
    QString m_title;
    QString m_initialFolder;
    QString m_folderPath;
    QString m_rootFolder;
    QString m_okText;
    QString m_statusText;
    QString m_selection;
    QWidget* m_parent;
    unsigned m_flags;
    QPointer<CStallSafeFileDialog> m_chooser;
    bool m_inNotification = false;
};
