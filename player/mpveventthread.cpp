#include "player/mpveventthread.h"

#include "player/mpvbaseplayer.h"

TMPVEventThread::TMPVEventThread(TMPVBasePlayer* cPlayer)
    : m_cPlayer(cPlayer), m_cThread(&TMPVEventThread::Execute, this)
{
}

TMPVEventThread::~TMPVEventThread()
{
    Terminate();
    WaitFor();
}

void TMPVEventThread::WaitFor()
{
    if (m_cThread.joinable()) {
        m_cThread.join();
    }
}

void TMPVEventThread::Execute()
{
    // A handler that throws ends this player's event processing, not the program.
    try {
        while (!m_bStop.load()) {
            m_cPlayer->ProcessEvents(&m_bStop);
        }
    } catch (...) {
    }
}
