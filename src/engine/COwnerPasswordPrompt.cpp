/*
 * Asks for the owner password on the application's thread while a calling worker waits, and
 * returns false when there is no application.
 */
#include "COwnerPasswordPrompt.h"

#include "COwnerPasswordDialog.h"

#include <QCoreApplication>
#include <QThread>

COwnerPasswordPrompt::COwnerPasswordPrompt(QWidget* parent)
    : m_parent(parent)
{
}

bool COwnerPasswordPrompt::AskOwnerPassword(OwnerPasswordQuestion& question)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    bool accepted = false;
    auto ask = [&] { accepted = COwnerPasswordDialog::Ask(m_parent, question); };
    // The direct call is needed here, as a blocking queued call to the same thread would deadlock.
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return accepted;
}
