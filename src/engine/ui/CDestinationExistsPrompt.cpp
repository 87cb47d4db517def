/*
 * Puts a job's destination question to the user on the GUI thread; the answer comes back through
 * `question`, with the return value telling OK from Cancel.
 */
#include "engine/ui/CDestinationExistsPrompt.h"

#include "engine/base/CGuiThreadCall.h"
#include "engine/ui/CDestinationExistsDialog.h"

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
