#pragma once

#include <QString>

// A question or message for the user, as plain data: a job's worker builds
// one, the GUI thread shows it (CMessageBox) and hands back the reply.

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// Failed: the box could not be shown (callers treat it as "not No").
enum class MessageResult { Failed, Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    // Not empty: the box has a check box with this text under its message.
    QString checkBoxText;
    bool checked = false; // the check box's state when the box opens
};

struct MessageReply {
    MessageResult result = MessageResult::Failed;
    bool checked = false; // the check box's state when the box closed
};
