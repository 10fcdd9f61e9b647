#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Calls handed from any thread to the thread of the object that owns this one, run there one event
// at a time in the order they came (so a dialog that one of them opens lets the next ones run); those
// still waiting when the owner goes are dropped with it.
//
// The calls wait in a queue of our own under a lock of ours, and Qt's event queue carries only the
// word to run them: Qt's own queue hands data over under locks the thread sanitizer does not see,
// so it would take every call's data for a race between the two threads.
class TQueuedCalls : public QObject {
    Q_OBJECT
public:
    explicit TQueuedCalls(QObject* pOwner);

    void Post(std::function<void()> fnCall);

private:
    Q_INVOKABLE void RunPosted();

    std::mutex m_cLock;
    std::deque<std::function<void()>> m_yCalls;
};
