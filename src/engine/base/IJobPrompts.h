#pragma once

#include "platform/MessageRequest.h"

// How a job's worker asks the user and shows its messages. The
// implementation shows the box on the GUI thread and waits for the answer,
// so the worker never touches a widget.
class IJobPrompts
{
public:
    virtual ~IJobPrompts() = default;
    virtual MessageReply Ask(const MessageRequest& request) = 0;
};
