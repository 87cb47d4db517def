#include "CJobEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>

CJobEventLoop::CJobEventLoop(std::function<void()> cancel, QObject* parent)
    : QObject(parent)
    , m_cancel(std::move(cancel))
{
}

CJobEventLoop::~CJobEventLoop() = default;

void CJobEventLoop::Run()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(this);
    // processEvents, not a nested exec(): an application told to exit ends
    // every nested loop at once, and would end this one with the worker alive.
    while (!m_finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    app->removeEventFilter(this);
    if (m_quitRequested)
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void CJobEventLoop::Finished()
{
    m_finished.store(true);
    // Wakes the loop when it is waiting for events.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

bool CJobEventLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || m_finished.load())
        return QObject::eventFilter(watched, event);
    if (!m_quitRequested && m_cancel)
        m_cancel();
    m_quitRequested = true;
    return true; // made again once the worker has finished
}
