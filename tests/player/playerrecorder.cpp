/*
 * Collects what a player reports through five callbacks into lists and counters guarded by one
 * mutex, and lets a test thread block until a condition on that record holds. Each callback writes
 * under the lock, releases it and then wakes the waiters. The readers take the same lock and
 * return copies, so a test can keep a result while the player goes on reporting.
 */
#include "tests/player/playerrecorder.h"

#include <algorithm>

// The handlers capture this, so the recorder must stay alive for as long as the player can still
// call them.
void PlayerRecorder::Attach(TMPVBasePlayer& cPlayer)
{
    cPlayer.OnStateChged([this](TMPVBasePlayer*, TMPVPlayerState eState) {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            m_yStates.push_back(eState);
            ++m_nCallbacks;
        }
        Changed();
    });
    cPlayer.OnErrorMessage([this](TMPVBasePlayer*, const std::string& sPrefix, int nLevel, const std::string& sMsg) {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            m_yErrors.push_back({sPrefix, nLevel, sMsg});
            ++m_nCallbacks;
        }
        Changed();
    });
    cPlayer.OnProgress([this](TMPVBasePlayer*, double, double) {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            ++m_nProgress;
            ++m_nCallbacks;
        }
        Changed();
    });
    cPlayer.OnPropertyChanged([this](TMPVBasePlayer*, std::uint64_t nID, mpv_format, void*) {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            ++m_yPropertyChanges[nID];
            ++m_nCallbacks;
        }
        Changed();
    });
    cPlayer.OnFileOpen([this](TMPVBasePlayer*, const std::string&) {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            ++m_nFileOpen;
            ++m_nCallbacks;
        }
        Changed();
    });
}

void PlayerRecorder::Changed()
{
    m_cCond.notify_all();
}

std::vector<TMPVPlayerState> PlayerRecorder::States() const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return m_yStates;
}

std::vector<PlayerRecorder::ErrorLine> PlayerRecorder::Errors() const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return m_yErrors;
}

int PlayerRecorder::ProgressCount() const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return m_nProgress;
}

int PlayerRecorder::FileOpenCount() const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return m_nFileOpen;
}

int PlayerRecorder::CallbackCount() const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return m_nCallbacks;
}

int PlayerRecorder::PropertyChangeCount(std::uint64_t nID) const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    // Uses find because operator[] would insert an entry and is not available on a const map; an
    // id that was never reported counts as 0.
    const auto it = m_yPropertyChanges.find(nID);
    return it == m_yPropertyChanges.end() ? 0 : it->second;
}

bool PlayerRecorder::HasState(TMPVPlayerState eState) const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return std::find(m_yStates.begin(), m_yStates.end(), eState) != m_yStates.end();
}

bool PlayerRecorder::HasErrorContaining(const std::string& sText) const
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    return std::any_of(m_yErrors.begin(), m_yErrors.end(),
        [&](const ErrorLine& cLine) { return cLine.sMsg.find(sText) != std::string::npos; });
}

// Sleeps in slices of at most 50 ms and tests cDone after each wake-up.
bool PlayerRecorder::WaitFor(const std::function<bool()>& cDone, std::chrono::milliseconds nTimeout)
{
    const auto tEnd = std::chrono::steady_clock::now() + nTimeout;
    std::unique_lock<std::mutex> cLock(m_cMutex);
    while (true) {
        // cDone usually calls readers such as HasState, which lock this non-recursive mutex
        // themselves, so holding it here would deadlock.
        cLock.unlock();
        const bool bDone = cDone();
        cLock.lock();
        if (bDone) {
            return true;
        }
        // A change that lands between the check and this wait sends its notification to nobody;
        // the 50 ms slice bounds that delay. A slice running out is not the end: only a time-out
        // at or after tEnd gives up.
        if (m_cCond.wait_until(
                cLock, std::min(tEnd, std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= tEnd) {
            // One last check, so that a condition met during the final slice still counts.
            cLock.unlock();
            return cDone();
        }
    }
}

bool PlayerRecorder::WaitForState(TMPVPlayerState eState, std::chrono::milliseconds nTimeout)
{
    return WaitFor([&] { return HasState(eState); }, nTimeout);
}
