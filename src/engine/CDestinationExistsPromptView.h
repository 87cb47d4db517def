#pragma once

#include "CDestinationExistsPolicy.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Shows the "Get New PDF File Name" question for a job's worker: the
// dialog runs on the GUI thread, owned by `owner`, while the worker waits.
class CDestinationExistsPromptView : public QObject, public IDestinationExistsPrompt
{
    Q_OBJECT

public:
    explicit CDestinationExistsPromptView(QWidget* owner);
    bool AskDestinationExists(DestinationExistsQuestion& question) override;

private:
    QPointer<QWidget> m_owner;
};
