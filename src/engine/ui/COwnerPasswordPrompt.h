#pragma once

#include "engine/sources/CSourcePdfOpener.h"

#include <QPointer>
#include <QWidget>

// Asks with the "Enter PDF File Password" dialog. Callable from a job's
// worker thread: the dialog runs on the GUI thread while the worker waits
// for the answer. The GUI thread must not itself be waiting for the worker.
class COwnerPasswordPrompt : public IOwnerPasswordPrompt
{
public:
    explicit COwnerPasswordPrompt(QWidget* parent = nullptr);
    bool AskOwnerPassword(OwnerPasswordQuestion& question) override;

private:
    QPointer<QWidget> m_parent;
};
