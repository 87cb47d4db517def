#include "engine/job/CConvertImagesToPDFAdmin.h"

#include <sys/resource.h>
#include <unistd.h>

CConvertImagesToPDFAdmin::~CConvertImagesToPDFAdmin()
{
    Join();
}

void CConvertImagesToPDFAdmin::Start()
{
    if (m_thread.joinable() || !m_task)
        return;
    // Set before the thread exists, so a Pause pressed at once holds it.
    m_running.store(true);
    m_thread = std::thread([this] { Run(); });
}

void CConvertImagesToPDFAdmin::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CConvertImagesToPDFAdmin::Run()
{
    m_threadId.store(static_cast<int>(gettid()));
    if (m_lowPriority.load())
        LowerPriority();
    m_task();
    m_running.store(false);
}

void CConvertImagesToPDFAdmin::LowerPriority()
{
    m_lowPriority.store(true);
    // On Linux a thread's nice value is its own; raising it needs no right.
    const int tid = m_threadId.load();
    if (tid > 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 10);
}
