#include "COwnerPasswordPrompt.h"

#include "CGuiThreadCall.h"
#include "COwnerPasswordDialog.h"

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
