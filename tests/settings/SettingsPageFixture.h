#pragma once

#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsValues.h"
#include "SheetDriver.h"
#include "TempDir.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// The tests every settings page shares, written once over a binding that
// says how the page's values are set in and read from its controls:
//
//   struct ViewerOptionsPage {
//       using Values = ViewerOptionsValues;
//       static constexpr Values PDFSettingsSnapshot::*kMember = &PDFSettingsSnapshot::ViewerOptions;
//       static QString Caption();
//       static void SetInControls(SheetDriver& run, const Values& v); // as a user would
//       static Values Shown(const SheetDriver& run); // what the controls show
//       static Values FarEnds(); // every value away from its default, lists at their ends
//       // Optional: what else a sheet that loaded FarEnds() from the profile holds.
//       static void ExpectLoaded(const CPDFSettingsPropertySheet& sheet);
//   };
//
// A page's test file runs the shared tests with
//   INSTANTIATE_TYPED_TEST_SUITE_P(ViewerOptions, SettingsPageRoundTrip, ViewerOptionsPage);
// and derives its own fixture from SettingsPageTest<ViewerOptionsPage>.
// OK as a user presses it: with an empty `message` the sheet closes without
// a word; otherwise exactly one warning with this text and caption, and the
// sheet stays on the page captioned `page`.
inline void ExpectOkOutcome(SheetDriver& run, const ScriptedPrompts& prompts, const std::string& message,
                            const QString& caption, const QString& page)
{
    const bool closed = run.ok();
    EXPECT_EQ(closed, message.empty());
    if (message.empty()) {
        EXPECT_TRUE(prompts.requests().isEmpty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        return;
    }
    ASSERT_EQ(prompts.requests().size(), 1);
    const MessageRequest request = prompts.requests().first();
    EXPECT_EQ(request.text.toStdString(), message);
    EXPECT_EQ(request.caption, caption);
    EXPECT_EQ(request.icon, MessageIcon::Warning);
    EXPECT_EQ(run.dialog().GetActivePage()->Caption(), page);
}

template <class Page>
class SettingsPageTest : public SheetPageTest
{
protected:
    using Values = typename Page::Values;

    SettingsPageTest()
        : SheetPageTest(Page::Caption())
    {
    }

    void set(const Values& v) { Page::SetInControls(*run, v); }
    // Each value the controls of `driver` show against `expected`, named when it differs.
    static void expectShown(const SheetDriver& driver, const Values& expected)
    {
        ExpectSamePageValues(Page::kMember, expected, Page::Shown(driver));
    }
    void expectShown(const Values& expected) const { expectShown(*run, expected); }
    static void expectCommitted(const CPDFSettingsPropertySheet& s, const Values& expected)
    {
        ExpectSamePageValues(Page::kMember, expected, s.GetCommittedSettings().*Page::kMember);
    }
    // OK; true when the sheet closed, with the prompts shown otherwise.
    bool ok()
    {
        const bool closed = run->ok();
        EXPECT_TRUE(closed) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        return closed;
    }
};

// A sheet that loaded the profile as it is now, open on the page.
template <class Page>
struct ReloadedSheet {
    ReloadedSheet()
    {
        sheet.LoadPDFSettings();
        driver = std::make_unique<SheetDriver>(sheet);
        opened = driver->open(Page::Caption());
    }
    CPDFSettingsPropertySheet sheet;
    std::unique_ptr<SheetDriver> driver;
    bool opened = false;
};

template <class Page>
class SettingsPageRoundTrip : public SettingsPageTest<Page>
{
};

TYPED_TEST_SUITE_P(SettingsPageRoundTrip);

TYPED_TEST_P(SettingsPageRoundTrip, AFreshProfileShowsTheLoadDefaults)
{
    using Values = typename TypeParam::Values;
    this->expectShown(Values());
    this->expectCommitted(this->sheet, Values());
}

TYPED_TEST_P(SettingsPageRoundTrip, EveryValueSurvivesOkSaveAndANewSheet)
{
    this->set(TypeParam::FarEnds());
    ASSERT_TRUE(this->ok());
    this->sheet.SavePDFSettings();
    ReloadedSheet<TypeParam> next;
    if constexpr (requires { TypeParam::ExpectLoaded(next.sheet); })
        TypeParam::ExpectLoaded(next.sheet);
    ASSERT_TRUE(next.opened);
    this->expectShown(*next.driver, TypeParam::FarEnds());
    this->expectCommitted(next.sheet, TypeParam::FarEnds());
}

// Cancel and the close box both give the opened page its committed values back.
TYPED_TEST_P(SettingsPageRoundTrip, CancelAndTheCloseBoxBringBackTheCommittedValues)
{
    using Values = typename TypeParam::Values;
    const std::function<void(SheetDriver&)> endings[] = {&SheetDriver::cancel, &SheetDriver::closeBox};
    for (const auto& end : endings) {
        this->set(TypeParam::FarEnds());
        end(*this->run);
        this->reopen();
        this->expectShown(Values());
        this->expectCommitted(this->sheet, Values());
    }
}

REGISTER_TYPED_TEST_SUITE_P(SettingsPageRoundTrip, AFreshProfileShowsTheLoadDefaults,
                            EveryValueSurvivesOkSaveAndANewSheet, CancelAndTheCloseBoxBringBackTheCommittedValues);

// A sheet that loaded a project file into a fresh profile, open on a page.
struct ProjectFileSheet {
    ProjectFileSheet(const QString& project, const QString& caption)
    {
        CPDFSettingsFileCommands(sheet, nullptr).LoadSettings(project);
        driver = std::make_unique<SheetDriver>(sheet);
        opened = driver->open(caption);
    }
    TempProfile fresh;
    CPDFSettingsPropertySheet sheet;
    std::unique_ptr<SheetDriver> driver;
    bool opened = false;
};

// The header-and-footer and watermark pages: a picture to stamp with, and
// the round trip of their values and histories through a project file.
class StampPageTest : public SheetPageTest
{
protected:
    StampPageTest(const QString& caption, const QString& pictureName, QSize size, const QColor& color)
        : SheetPageTest(caption)
        , m_caption(caption)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        picture = dir.filePath(pictureName);
        image.save(picture);
    }
    // OK, the profile saved, and a project file written from it; the
    // sheet that loads that file into a fresh profile.
    std::unique_ptr<ProjectFileSheet> okSaveAndLoadAProjectFile()
    {
        const bool closed = run->ok();
        EXPECT_TRUE(closed) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        if (!closed)
            return nullptr;
        sheet.SavePDFSettings();
        const QString project = dir.filePath(QStringLiteral("stamps.vmp"));
        CPDFSettingsFileCommands(sheet, nullptr).SaveSettings(project);
        auto next = std::make_unique<ProjectFileSheet>(project, m_caption);
        EXPECT_TRUE(next->opened);
        return next->opened ? std::move(next) : nullptr;
    }

    TempDir dir;
    QString picture;

private:
    QString m_caption;
};
