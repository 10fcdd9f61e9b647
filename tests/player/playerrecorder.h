#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "player/mpvbaseplayer.h"

// Records what a player's callbacks report, from whichever thread they come,
// and lets a test wait for a condition on the record.
class PlayerRecorder {
public:
    struct ErrorLine {
        std::string sPrefix;
        int nLevel;
        std::string sMsg;
    };

    void Attach(TMPVBasePlayer& cPlayer);

    std::vector<TMPVPlayerState> States() const;
    std::vector<ErrorLine> Errors() const;
    int ProgressCount() const;
    int FileOpenCount() const;
    int CallbackCount() const;
    int PropertyChangeCount(std::uint64_t nID) const;
    bool HasState(TMPVPlayerState eState) const;
    bool HasErrorContaining(const std::string& sText) const;

    // Waits until cDone holds or the time is up; true when it holds.
    bool WaitFor(const std::function<bool()>& cDone, std::chrono::milliseconds nTimeout = std::chrono::seconds(30));
    bool WaitForState(TMPVPlayerState eState, std::chrono::milliseconds nTimeout = std::chrono::seconds(30));

private:
    void Changed();

    mutable std::mutex m_cMutex;
    std::condition_variable m_cCond;
    std::vector<TMPVPlayerState> m_yStates;
    std::vector<ErrorLine> m_yErrors;
    int m_nProgress = 0;
    int m_nFileOpen = 0;
    int m_nCallbacks = 0;
    std::map<std::uint64_t, int> m_yPropertyChanges;
};
