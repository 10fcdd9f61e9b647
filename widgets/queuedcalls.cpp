/*
 * One RunPosted event stands for the whole queue: Post sends it on finding the queue empty, and
 * each run sends the next while calls remain.
 */
#include "widgets/queuedcalls.h"

#include <utility>

TQueuedCalls::TQueuedCalls(QObject* pOwner) : QObject(pOwner)
{
}

void TQueuedCalls::Post(std::function<void()> fnCall)
{
    bool bFirst = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        bFirst = m_yCalls.empty();
        m_yCalls.push_back(std::move(fnCall));
    }
    // By name: Qt makes and carries the call event itself, with nothing of ours in it.
    if (bFirst)
        QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void TQueuedCalls::RunPosted()
{
    std::function<void()> fnCall;
    bool bMore = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        if (m_yCalls.empty())
            return;
        fnCall = std::move(m_yCalls.front());
        m_yCalls.pop_front();
        bMore = !m_yCalls.empty();
    }
    // Sent before the call runs, or a nested event loop inside it would find nothing to deliver.
    if (bMore)
        QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
    // Runs unlocked, so it may itself Post.
    fnCall();
}
