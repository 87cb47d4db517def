#include "engine/ui/CJobEventLoop.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/CPromptRunner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>

#include <algorithm>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress: return true;
    default: return false;
    }
}

// Windows that may take input while a job runs besides its own: boxes and
// dialogs shown modally (Qt keeps the rest from them), menus and tips.
bool isOpenToInput(const QWidget* window)
{
    if (window->windowModality() != Qt::NonModal)
        return true;
    if (const auto* dialog = qobject_cast<const QDialog*>(window); dialog && dialog->isModal())
        return true;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

// The main window's menu bar: File > Exit must stay within reach.
bool isMenuBarOfMainWindow(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const QMenuBar*>(widget))
            return qobject_cast<const QMainWindow*>(widget->window()) != nullptr;
    }
    return false;
}

int g_running = 0;

} // namespace

CJobEventLoop::CJobEventLoop(std::function<void()> cancel, QObject* parent)
    : QObject(parent)
    , m_cancel(std::move(cancel))
{
}

CJobEventLoop::~CJobEventLoop()
{
    // The job's boxes are over; what follows (the end of the program) may ask.
    if (m_quitRequested)
        CMessageBox::SetQuitting(false);
}

void CJobEventLoop::Run()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(this);
    ++g_running;
    CPromptRunner::Runner previous = CPromptRunner::SetRunner([this](QDialog& prompt) { return ExecPrompt(prompt); });
    // processEvents, not a nested exec(): an application told to exit ends
    // every nested loop at once, and would end this one with the worker alive.
    while (!m_finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    CPromptRunner::SetRunner(std::move(previous));
    --g_running;
    app->removeEventFilter(this);
    if (m_closedMainWindow)
        QMetaObject::invokeMethod(m_closedMainWindow.data(), &QWidget::close, Qt::QueuedConnection);
    if (m_quitRequested)
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool CJobEventLoop::IsRunning()
{
    return g_running > 0;
}

int CJobEventLoop::ExecPrompt(QDialog& prompt)
{
    if (m_quitRequested)
        return QDialog::Rejected;
    // Takes the input beside the job's window, as a modal dialog would keep
    // it from the others, yet the main window still hears its close requests.
    m_prompts.append(&prompt);
    if (m_prompts.size() == 1)
        emit questionOpenChanged(true);
    prompt.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(&prompt, &QDialog::finished, &loop, &QEventLoop::quit);
    prompt.show();
    prompt.raise();
    prompt.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    m_prompts.removeAll(&prompt);
    if (m_prompts.isEmpty())
        emit questionOpenChanged(false);
    // As exec() answers: a message box closed by its close box sets its
    // result after it has finished.
    return prompt.result();
}

void CJobEventLoop::Finished()
{
    m_finished.store(true);
    // Wakes the loop when it is waiting for events.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

void CJobEventLoop::RequestQuit()
{
    if (!m_quitRequested && m_cancel)
        m_cancel();
    m_quitRequested = true;
    // Nobody is left to answer: a box would keep the program from ending.
    CMessageBox::SetQuitting(true);
    CloseQuestions();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog != m_jobWindow && dialog->isVisible() && dialog->isModal())
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
}

void CJobEventLoop::CloseQuestions()
{
    // Closed as by their close box, which answers as Cancel does; a box
    // that refuses it (no Cancel of its own) is rejected. Queued: the call
    // may come from an event filter or from inside a question's own loop.
    for (const QPointer<QDialog>& prompt : m_prompts) {
        if (prompt)
            QMetaObject::invokeMethod(
                prompt.data(),
                [self = QPointer<CJobEventLoop>(this), prompt] {
                    // Answered meanwhile: a later showing is not this one.
                    if (!self || !prompt || !prompt->isVisible() || !self->m_prompts.contains(prompt))
                        return;
                    if (!prompt->close())
                        prompt->reject();
                },
                Qt::QueuedConnection);
    }
}

bool CJobEventLoop::KeepsInputFrom(QObject* watched, QEvent::Type type) const
{
    if (!m_jobWindow)
        return false;
    if (!watched->isWidgetType()) {
        // Shortcuts reach actions: they belong to the active window. Other
        // input reaches the widgets after their windows, and is sorted there.
        return type == QEvent::Shortcut && QApplication::activeWindow()
               && KeepsInputFrom(QApplication::activeWindow(), type);
    }
    const auto* widget = static_cast<QWidget*>(watched);
    const QWidget* window = widget->window();
    const bool isPrompt = std::any_of(m_prompts.begin(), m_prompts.end(),
                                      [window](const QPointer<QDialog>& prompt) { return prompt.data() == window; });
    return window != m_jobWindow && !isPrompt && !isOpenToInput(window) && !isMenuBarOfMainWindow(widget);
}

bool CJobEventLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_finished.load())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        RequestQuit();
        return true; // made again once the worker has finished
    }
    if (event->type() == QEvent::Close && qobject_cast<QMainWindow*>(watched)
        && static_cast<QWidget*>(watched)->isWindow()) {
        m_closedMainWindow = static_cast<QWidget*>(watched);
        RequestQuit();
        event->ignore();
        return true; // closed once the worker has finished
    }
    if (isUserInput(event->type()) && KeepsInputFrom(watched, event->type())) {
        // The question open, else the job's window, comes forward.
        QWidget* front = m_prompts.isEmpty() ? m_jobWindow.data() : m_prompts.last().data();
        if (event->type() == QEvent::MouseButtonPress && front && front->isVisible()) {
            front->raise();
            front->activateWindow();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
