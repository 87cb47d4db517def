#pragma once

// Scripted replies for every message box the program shows through
// CMessageBox, for the lifetime of the object. Each request is recorded;
// each gets the next scripted reply, or `fallback` when the script is used
// up. Thread-safe, so a test may read the record while a job runs.
//
// Header-only: include it only in tests that link velmora_controls.

#include "controls/dialogs/CMessageBox.h"

#include <QList>

#include <functional>
#include <mutex>

class ScriptedPrompts
{
public:
    explicit ScriptedPrompts(MessageReply fallback = {MessageResult::Ok, false})
        : m_fallback(fallback)
    {
        CMessageBox::SetResponderForTesting([this](const MessageRequest& request) { return answer(request); });
    }
    ~ScriptedPrompts() { CMessageBox::SetResponderForTesting(nullptr); }

    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void push(MessageResult result, bool checked = false)
    {
        std::lock_guard lock(m_mutex);
        m_script.append({result, checked});
    }

    QList<MessageRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Runs with each request before it is answered, on the thread that
    // shows the boxes, as a user acting while the box is open. Set it
    // before the boxes come.
    void onRequest(std::function<void(const MessageRequest&)> act) { m_act = std::move(act); }

    QStringList texts() const
    {
        QStringList list;
        for (const MessageRequest& request : requests())
            list.append(request.text);
        return list;
    }

private:
    MessageReply answer(const MessageRequest& request)
    {
        if (m_act)
            m_act(request);
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        return m_script.isEmpty() ? m_fallback : m_script.takeFirst();
    }

    mutable std::mutex m_mutex;
    QList<MessageReply> m_script;
    QList<MessageRequest> m_requests;
    MessageReply m_fallback;
    std::function<void(const MessageRequest&)> m_act;
};
