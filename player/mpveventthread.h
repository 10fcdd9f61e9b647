#pragma once

#include <atomic>
#include <thread>

class TMPVBasePlayer;

// Runs one player's event loop until Terminate. Starts at construction;
// the owner joins it with WaitFor before freeing it.
class TMPVEventThread {
public:
    explicit TMPVEventThread(TMPVBasePlayer* cPlayer);
    ~TMPVEventThread();
    TMPVEventThread(const TMPVEventThread&) = delete;
    TMPVEventThread& operator=(const TMPVEventThread&) = delete;

    void Terminate() { m_bStop.store(true); }
    void WaitFor();

private:
    void Execute();

    TMPVBasePlayer* m_cPlayer; // not owned
    std::atomic<bool> m_bStop{false};
    std::thread m_cThread;
};
