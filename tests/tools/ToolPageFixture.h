#pragma once

// Shared set-up of the tools window tests: a temporary profile and
// folder, PDFs made at test time, scripted message boxes, and the window
// with its pages.

#include "ImageFixtures.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"
#include "TempProfile.h"
#include "tools/CPDFToolPage.h"
#include "tools/CPDFToolsPropertySheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class COwnerPasswordDialog;

class ToolPageFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // A PDF of `pages` pages in the source folder; page k shows "<name> k".
    QString makePdf(const QString& name, int pages);
    // An encrypted copy of a PDF: user password "user", owner `owner`.
    QString makeLockedPdf(const QString& name, int pages, const QString& owner, bool aes);

    CPDFToolPage& page(CPDFToolsPropertySheet::Page which) const;
    // Adds files to the page's list the way the user does.
    void addFiles(CPDFToolPage& page, const QStringList& paths) const;
    void selectRows(CPDFToolPage& page, const QList<int>& rows) const;
    void setDestination(CPDFToolPage& page, const QString& name, const QString& location) const;
    QPushButton* button(QWidget* parent, const char* name) const;
    QLineEdit* edit(QWidget* parent, const char* name) const;
    // Clicks a button of a page (start, options, list buttons).
    void click(QWidget* parent, const char* name) const;
    // Whenever the "Enter PDF File Password" question shows while the
    // window lives: `act` runs (while the job waits for the answer), then
    // `password` is typed and confirmed. Returns how many were answered.
    void answerPasswordQuestions(const QString& password, const std::function<void()>& act = {});
    // Whenever the "Enter PDF File Password" question shows while the
    // window lives, `handle` meets it (while the job waits for the answer).
    void onPasswordQuestion(const std::function<void(COwnerPasswordDialog& question)>& handle);
    int passwordQuestions = 0;

    QString src;
    QString out;
    TempDir dir;
    std::unique_ptr<TempProfile> profile;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<CPDFToolsPropertySheet> sheet;
};
