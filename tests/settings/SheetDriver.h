#pragma once

#include "ScriptedPrompts.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/IPDFSettingsMainFrame.h"
#include "TempProfile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

#include <gtest/gtest.h>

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
    explicit SheetDriver(CPDFSettingsPropertySheet& sheet)
        : m_dialog(sheet.CreateSheetDialog(nullptr))
    {
    }

    CPDFSettingsSheetDialog& dialog() { return *m_dialog; }
    bool open(const QString& caption);
    QWidget* page() const;
    QAbstractButton* button(const QString& text) const;
    QLineEdit* edit(const QString& objectName) const;
    QComboBox* combo(const QString& objectName) const;
    void click(const QString& text);
    void type(const QString& objectName, const QString& text);
    // Picks an item as the user does (the combo reports it as chosen).
    void choose(const QString& objectName, int index);
    void check(const QString& text, bool checked);
    // OK, once its looks at the pages' paths have answered: true when the
    // sheet closed.
    bool ok();
    void cancel() { m_dialog->reject(); }
    void closeBox()
    {
        m_dialog->show();
        m_dialog->close();
    }

private:
    std::unique_ptr<CPDFSettingsSheetDialog> m_dialog;
};

// A sheet loaded from a fresh profile, in a run open on one page, with
// scripted message boxes.
class SheetPageTest : public ::testing::Test
{
protected:
    explicit SheetPageTest(const QString& caption)
        : m_caption(caption)
    {
        sheet.LoadPDFSettings();
        reopen();
    }
    // Ends the run and starts another on the same page.
    void reopen()
    {
        run.reset();
        run = std::make_unique<SheetDriver>(sheet);
        run->open(m_caption);
    }

    TempProfile profile;
    CPDFSettingsPropertySheet sheet;
    ScriptedPrompts prompts;
    std::unique_ptr<SheetDriver> run;

private:
    QString m_caption;
};
