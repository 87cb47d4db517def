#pragma once

#include "engine/naming/IDestinationExistsPrompt.h"

#include <QPointer>
#include <QWidget>

// Asks with the "Get New PDF File Name" dialog. Callable from a job's
// worker thread: the dialog runs on the GUI thread while the worker waits
// for the answer. The GUI thread must not itself be waiting for the worker.
class CDestinationExistsPrompt : public IDestinationExistsPrompt
{
public:
    explicit CDestinationExistsPrompt(QWidget* parent = nullptr);
    bool AskDestinationExists(DestinationExistsQuestion& question) override;

private:
    QPointer<QWidget> m_parent;
};
