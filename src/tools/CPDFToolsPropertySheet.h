#pragma once

#include <QDialog>

class CPDFToolPage;
class CPDFToolsPDFFileMergerPropertyPage;
class CPDFToolsPDFFileSplitterPropertyPage;
class CPDFToolsPDFPageExtractorPropertyPage;
class CPDFToolsPDFPageRemoverPropertyPage;
class QCheckBox;
class QPushButton;
class QTabWidget;

// The modeless "PDF Tools (Velmora PDF Manager)" window: the merger,
// splitter, page extractor, page remover and document-information finder
// pages on one row of scrolling tabs, the "Always on top" box and OK.
// OK, Escape and the close box only hide it: the pages keep their lists,
// texts and options for the run of the program. Return on a page presses
// no button. The main window owns it and saves "Always on top".
class CPDFToolsPropertySheet : public QDialog
{
    Q_OBJECT

public:
    // The tabs, in the order of the commands that open them.
    enum Page { MergerPage, SplitterPage, PageExtractorPage, PageRemoverPage, DocInfoFinderPage };

    explicit CPDFToolsPropertySheet(QWidget* parent = nullptr);
    ~CPDFToolsPropertySheet() override;

    static QString Caption() { return QStringLiteral("PDF Tools (Velmora PDF Manager)"); }

    // Reads "<prefix>_AlwaysOnTop" of `section`; nothing when either is empty.
    void LoadSettings(const QString& section, const QString& prefix);
    // Writes the flag back; nothing when LoadSettings kept no section.
    void SaveSettings();
    bool IsAlwaysOnTop() const { return m_alwaysOnTop; }
    void SetAlwaysOnTop(bool onTop);

    // Shows the window (normal, raised) on one of its pages.
    void ShowPage(Page page);

    CPDFToolsPDFFileMergerPropertyPage* GetFileMergerPage() const { return m_merger; }
    CPDFToolsPDFFileSplitterPropertyPage* GetFileSplitterPage() const { return m_splitter; }
    CPDFToolsPDFPageExtractorPropertyPage* GetPageExtractorPage() const { return m_extractor; }
    CPDFToolsPDFPageRemoverPropertyPage* GetPageRemoverPage() const { return m_remover; }
    QWidget* GetDocInfoFinderPage() const { return m_finder; }
    // Puts the finder's page into its tab (the sheet takes it).
    void SetDocInfoFinderPage(QWidget* page);

    // Disables or enables the window's contents around a tool's dialog.
    void SetToolsEnabled(bool enabled);
    bool AreToolsEnabled() const;

    QCheckBox* AlwaysOnTopBox() const { return m_onTop; }
    QTabWidget* Tabs() const { return m_tabs; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddToolPage(CPDFToolPage* page);
    void ApplyAlwaysOnTop();

    QTabWidget* m_tabs;
    CPDFToolsPDFFileMergerPropertyPage* m_merger;
    CPDFToolsPDFFileSplitterPropertyPage* m_splitter;
    CPDFToolsPDFPageExtractorPropertyPage* m_extractor;
    CPDFToolsPDFPageRemoverPropertyPage* m_remover;
    QWidget* m_finder;
    QCheckBox* m_onTop;
    QPushButton* m_ok;

    bool m_alwaysOnTop = false;
    QString m_section;
    QString m_prefix;
};
