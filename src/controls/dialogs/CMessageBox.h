#pragma once

#include "platform/MessageRequest.h"

#include <functional>

class QWidget;

// The one way the program shows a message box: a request in, the reply
// out. A request with a check-box text is shown by CCheckMessageBox.
//
// Tests install a responder that answers every request without a box.
// GUI thread only.
class CMessageBox
{
public:
    static MessageReply Show(QWidget* owner, const MessageRequest& request);
    // A message with an OK button.
    static void Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon);
    // `text` as a box shows it: each line of more than a few hundred
    // characters (a very long file name) shortened in its middle with an
    // ellipsis. A responder gets the text whole.
    static QString ShortenedText(const QString& text);

    // The program is ending: from now on no box is shown, and each request
    // gets the answer of Escape (No, Cancel, or OK for a message).
    static void SetQuitting(bool on);
    static bool IsQuitting();

    using Responder = std::function<MessageReply(const MessageRequest&)>;
    // Replaces the boxes by `responder` until it is reset with nullptr.
    static void SetResponderForTesting(Responder responder);
};
