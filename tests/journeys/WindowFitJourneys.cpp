// The main window and the tools window on small screens, under a real
// window manager: what must fit is the frame the X server shows, title bar
// included. Run on 800x600 and 1024x768 screens too (CMakeLists.txt).

#include "app/frame/CMainFrame.h"
#include "app/frame/CSettingsSheetHost.h"
#include "app/startup/CVelmoraApp.h"
#include "controls/edits/CPageNumberEdit.h"
#include "platform/CProfileStore.h"
#include "platform/ShellNamespace.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "TempDir.h"
#include "TempProfile.h"
#include "tools/CPDFToolsPropertySheet.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// The main window as the program's start makes it, over a profile the
// test may fill first, under openbox.
class WindowFitJourney : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        wm.emplace();
        ASSERT_TRUE(wm->running());
        ShellNamespace::SetSandboxForTesting(home.path());
        profile.store().WriteProfileString(QStringLiteral("Address Bar"), QStringLiteral("MRU List"), home.path());
    }

    void TearDown() override
    {
        if (frame)
            frame->close();
        frame.reset();
        host.reset();
        sheet.reset();
        ShellNamespace::SetSandboxForTesting(QString());
    }

    // As main does: the settings sheet, the window centred, then restored
    // from the profile and shown.
    void start()
    {
        sheet = std::make_unique<CPDFSettingsPropertySheet>();
        sheet->LoadPDFSettings();
        host = std::make_unique<CSettingsSheetHost>(*sheet);
        frame = std::make_unique<CMainFrame>(AppStartMode::Normal, host.get());
        frame->CenterOnScreen();
        sheet->SetMainFrame(frame.get());
        CVelmoraApp::RestoreMainWindow(*frame);
    }

    // The frame of a window as the X server shows it, once the window
    // manager has framed it and the program has had its say.
    static std::optional<QRect> frameOnTheScreen(QWidget* window)
    {
        quint64 id = 0;
        if (!UserInput::waitFor([&] {
                id = WindowManager::id(window);
                return id != 0 && WindowManager::viewable(id) && WindowManager::frameExtents(id).top() > 0;
            }))
            return std::nullopt;
        // Each look asks the X server anew: a fit the program makes once
        // the frame has come shows in a later one. A window that never
        // fits is shown as the last look found it.
        QRect frame;
        QRect before;
        UserInput::waitFor([&] {
            frame = WindowManager::geometry(id).marginsAdded(WindowManager::frameExtents(id));
            return std::exchange(before, frame) == frame && screenArea().contains(frame);
        });
        return frame;
    }

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::optional<WindowManager> wm;
    TempDir home;
    TempProfile profile;
    std::unique_ptr<CPDFSettingsPropertySheet> sheet;
    std::unique_ptr<CSettingsSheetHost> host;
    std::unique_ptr<CMainFrame> frame;
};

std::string describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// Whether the widget lies whole on the screen's area.
bool wholeOnTheScreen(const QWidget* widget)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return area.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

} // namespace

// Faults guarded: on an 800x600 screen the first start's window and the
// tools window were bounded without their title bars, 20 pixels taller than
// the screen: the tools window's "Always on top" and OK were cut in half.
TEST_F(WindowFitJourney, TheFirstStartAndTheToolsWindowFitTheScreenWithTheirFrames)
{
    start();
    const std::optional<QRect> main = frameOnTheScreen(frame.get());
    ASSERT_TRUE(main);
    EXPECT_TRUE(screenArea().contains(*main)) << describe(*main) << " on " << describe(screenArea());

    ASSERT_TRUE(UserInput::activate(frame.get()));
    ASSERT_TRUE(UserInput::waitForKeyboardOnX(frame.get()));
    ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("alt+t")));
    ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("e")));
    CPDFToolsPropertySheet* tools = frame->GetPDFToolsSheet();
    ASSERT_TRUE(UserInput::waitFor([&] { return tools->isVisible(); })) << "no tools window";
    const std::optional<QRect> shown = frameOnTheScreen(tools);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(screenArea().contains(*shown)) << describe(*shown) << " on " << describe(screenArea());
    for (const char* name : {"alwaysOnTop", "ok"}) {
        const auto* button = tools->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(wholeOnTheScreen(button)) << name << " is cut";
    }
}

namespace {

struct PlacementCase {
    const char* name;
    QRect stored; // the client area, as the profile keeps it
    bool keptAsItWas; // it fits every screen of these runs
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

const PlacementCase kPlacements[] = {
    // Saved on a 1920x1080 screen.
    {"LargerThanTheScreen", QRect(40, 30, 1500, 950), false},
    {"TheLowerRightOfALargeScreen", QRect(900, 500, 900, 500), false},
    {"TitleBarJustOnTheScreen", QRect(300, 400, 1000, 700), false},
    {"FitsEveryScreen", QRect(60, 80, 600, 420), true},
};

class SavedPlacementFitTest : public WindowFitJourney, public testing::WithParamInterface<PlacementCase>
{
};

} // namespace

// Fault guarded: a placement saved on a larger screen was restored partly
// off a 1024x768 or 800x600 screen (the status bar, the drag-and-drop list
// and the close box out of reach).
TEST_P(SavedPlacementFitTest, TheWindowOpensWholeOnTheScreen)
{
    const QRect stored = GetParam().stored;
    CProfileStore& store = profile.store();
    const QString section = QStringLiteral("Main Frame");
    store.WriteProfileInt(section, QStringLiteral("Position_showCmd"), 1);
    store.WriteProfileInt(section, QStringLiteral("Position_rcNormalPosition.left"), stored.left());
    store.WriteProfileInt(section, QStringLiteral("Position_rcNormalPosition.top"), stored.top());
    store.WriteProfileInt(section, QStringLiteral("Position_rcNormalPosition.right"), stored.left() + stored.width());
    store.WriteProfileInt(section, QStringLiteral("Position_rcNormalPosition.bottom"), stored.top() + stored.height());
    start();
    const std::optional<QRect> shown = frameOnTheScreen(frame.get());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(screenArea().contains(*shown)) << describe(*shown) << " on " << describe(screenArea());
    if (GetParam().keptAsItWas) {
        EXPECT_EQ(WindowManager::geometry(WindowManager::id(frame.get())).size(), stored.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, SavedPlacementFitTest, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

// In the tools' page-number field Ctrl+A selects the list, so what is typed
// next replaces it; real keys, to the field that has them.
// Fault guarded: the field dropped Ctrl+A with the other control
// characters, so typing 99 gave "1, 3, 11-13, 15-99" and the extraction ran
// on that list.
TEST_F(WindowFitJourney, CtrlAInAPageNumberFieldSelectsItsList)
{
    start();
    ASSERT_TRUE(frameOnTheScreen(frame.get()));
    CPDFToolsPropertySheet* tools = frame->GetPDFToolsSheet();
    tools->ShowPage(CPDFToolsPropertySheet::PageExtractorPage);
    ASSERT_TRUE(frameOnTheScreen(tools));
    ASSERT_TRUE(UserInput::activate(tools));
    ASSERT_TRUE(UserInput::waitForKeyboardOnX(tools));

    QString shown;
    bool selectedWhole = false;
    UserInput::ModalScript options([&](QWidget* dialog) {
        auto* list = dialog->findChild<QRadioButton*>(QStringLiteral("rangeList"));
        auto* field = dialog->findChild<CPageNumberEdit*>(QStringLiteral("pageList"));
        if (!list || !field || !field->isVisible() || !UserInput::waitForKeyboardOnX(dialog))
            return false;
        // Clicked where the X server shows the dialog, once the window
        // manager has placed it.
        if (!frameOnTheScreen(dialog))
            return false;
        UserInput::waitFor([&] {
            return WindowManager::geometry(WindowManager::id(dialog))
                   == QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
        });
        UserInput::clickForReal(list);
        UserInput::waitFor([&] { return list->isChecked(); });
        UserInput::clickForReal(field);
        UserInput::waitFor([&] { return UserInput::focusWidget() == field; });
        UserInput::typeTextForReal(QStringLiteral("1, 3, 11-13, 15-"));
        UserInput::waitFor([&] { return field->text() == QStringLiteral("1, 3, 11-13, 15-"); });
        UserInput::pressKeyForReal(QStringLiteral("ctrl+a"));
        selectedWhole = UserInput::waitFor([&] { return field->selectedText() == field->text(); });
        UserInput::typeTextForReal(QStringLiteral("99"));
        UserInput::waitFor([&] { return field->text() == QStringLiteral("99"); });
        shown = field->text();
        UserInput::pressKeyForReal(QStringLiteral("Escape"));
        return true;
    });
    ASSERT_TRUE(UserInput::pressKeyForReal(QStringLiteral("alt+o")));
    ASSERT_TRUE(UserInput::waitFor([&] { return options.done() && !QApplication::activeModalWidget(); }))
        << "the options dialog did not come, or did not go";
    EXPECT_TRUE(selectedWhole) << "Ctrl+A did not select the list";
    EXPECT_EQ(shown, QStringLiteral("99"));
}
