#pragma once

#include "CPDFSettingsPropertySheet.h"
#include "CPDFSettingsSheetDialog.h"
#include "IPDFSettingsMainFrame.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

// The main frame as the pages see it.
struct FakeMainFrame : IPDFSettingsMainFrame {
    int activeList = ActiveFileListExplorer;
    QString folder;
    int GetLastActiveFileList() const override { return activeList; }
    QString GetFileListFolder() const override { return folder; }
};

// One run of the sheet driven as a user would: pages by caption, controls
// by their text or name.
class SheetDriver
{
public:
    explicit SheetDriver(CPDFSettingsPropertySheet& sheet) : m_dialog(sheet.CreateSheetDialog(nullptr)) {}

    CPDFSettingsSheetDialog& dialog() { return *m_dialog; }
    bool open(const QString& caption);
    QWidget* page() const;
    QAbstractButton* button(const QString& text) const;
    QLineEdit* edit(const QString& objectName) const;
    QComboBox* combo(const QString& objectName) const;
    void click(const QString& text);
    void type(const QString& objectName, const QString& text);
    // OK: true when the sheet closed.
    bool ok();
    void cancel() { m_dialog->reject(); }
    void closeBox() { m_dialog->close(); }

private:
    std::unique_ptr<CPDFSettingsSheetDialog> m_dialog;
};
