/*
 * Asks about an existing destination from whichever thread calls: the dialog runs on the
 * application's thread and a worker blocks until it closes, which keeps the captured references
 * valid. Without an application the answer is false.
 */
#include "CDestinationExistsPrompt.h"

#include "CDestinationExistsDialog.h"

#include <QCoreApplication>
#include <QThread>

CDestinationExistsPrompt::CDestinationExistsPrompt(QWidget* parent)
    : m_parent(parent)
{
}

bool CDestinationExistsPrompt::AskDestinationExists(DestinationExistsQuestion& question)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    bool accepted = false;
    auto ask = [&] { accepted = CDestinationExistsDialog::Ask(m_parent, question); };
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return accepted;
}
