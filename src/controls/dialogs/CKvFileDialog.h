#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// The open or save dialog. Made on the stack by its caller and run with
// DoModal, which disables a chosen window (the parent unless set otherwise)
// while it is open and gives the focus back afterwards.
//
// The filter is the classic "|"-separated list of description and pattern
// pairs ending in "||", e.g. "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*||";
// patterns match without regard to case.
class CKvFileDialog
{
public:
    enum Flag : unsigned {
        OFN_OVERWRITEPROMPT = 0x2,
        OFN_HIDEREADONLY = 0x4,
        OFN_ALLOWMULTISELECT = 0x200,
        OFN_PATHMUSTEXIST = 0x800,
        OFN_FILEMUSTEXIST = 0x1000,
        OFN_EXPLORER = 0x80000,
    };
    enum Result { IDOK = 1, IDCANCEL = 2 };

    CKvFileDialog(bool open, const QString& defaultExtension, const QString& fileName, unsigned flags,
                  const QString& filter, QWidget* parent);
    virtual ~CKvFileDialog();

    void SetDisabledOwner(QWidget* owner);
    void SetTitle(const QString& title) { m_title = title; }
    void SetInitialDirectory(const QString& directory) { m_directory = directory; }

    // 1 when the user chose, else 2.
    virtual int DoModal();

    // The chosen path; with several files chosen, their folder. Empty after
    // a cancel.
    QString GetResultPath() const { return m_resultPath; }
    // Every chosen path, and the classic way to walk them: a position of 0
    // means no more.
    const QStringList& GetPathNames() const { return m_files; }
    int GetStartPosition() const { return m_files.isEmpty() ? 0 : 1; }
    QString GetNextPathName(int& position) const;

    // Filters in Qt's form, one per pair of the classic list.
    static QStringList NameFilters(const QString& filter);

    // Places a window in the middle of its screen without resizing it.
    static void CenterWindow(QWidget* window);
    // A save prompt for a file name, starting at `fileName`; keeps at most
    // the overwrite prompt of the extra flags. True when the user chose;
    // `fileName` then holds the path.
    bool PromptForFileName(QString& fileName, const QString& title, unsigned extraFlags);
    // Saving a document needs a document; there is none, so 0.
    virtual int SaveDocumentAs(const QString& path, bool replace);
    void SetFilterText(const QString& filter) { m_filterText = filter; }

private:
    bool m_open;
    QString m_defaultExtension;
    QString m_fileName;
    unsigned m_flags;
    QString m_filter;
    QString m_filterText;
    QString m_title;
    QString m_directory;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_disabledOwner;
    QString m_resultPath;
    QStringList m_files;
};
