/*
 * Carries a job's owner password question to the GUI thread; `accepted` and `question` are
 * captured by reference, so the call must block.
 */
#include "engine/ui/COwnerPasswordPrompt.h"

#include "engine/base/CGuiThreadCall.h"
#include "engine/ui/COwnerPasswordDialog.h"

COwnerPasswordPrompt::COwnerPasswordPrompt(QWidget* parent)
    : m_parent(parent)
{
}

bool COwnerPasswordPrompt::AskOwnerPassword(OwnerPasswordQuestion& question)
{
    bool accepted = false;
    CallOnGuiThread([&] { accepted = COwnerPasswordDialog::Ask(m_parent, question); });
    return accepted;
}
