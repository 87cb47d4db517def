#include "CDestinationExistsPrompt.h"

#include "CDestinationExistsDialog.h"
#include "CGuiThreadCall.h"

CDestinationExistsPrompt::CDestinationExistsPrompt(QWidget* parent)
    : m_parent(parent)
{
}

bool CDestinationExistsPrompt::AskDestinationExists(DestinationExistsQuestion& question)
{
    bool accepted = false;
    CallOnGuiThread([&] { accepted = CDestinationExistsDialog::Ask(m_parent, question); });
    return accepted;
}
