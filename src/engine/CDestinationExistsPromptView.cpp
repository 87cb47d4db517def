/*
 * Runs the question dialog on the thread this object lives in, so it must be created on the GUI
 * thread.
 */
#include "CDestinationExistsPromptView.h"

#include "CDestinationExistsDialog.h"

#include <QThread>
#include <QWidget>

CDestinationExistsPromptView::CDestinationExistsPromptView(QWidget* owner)
    : m_owner(owner)
{
}

bool CDestinationExistsPromptView::AskDestinationExists(DestinationExistsQuestion& question)
{
    // A blocking queued call to the caller's own thread would deadlock, so that thread asks
    // directly.
    if (QThread::currentThread() == thread())
        return CDestinationExistsDialog::Ask(m_owner, question);
    bool accepted = false;
    QMetaObject::invokeMethod(
        this, [this, &question, &accepted] { accepted = CDestinationExistsDialog::Ask(m_owner, question); },
        Qt::BlockingQueuedConnection);
    return accepted;
}
