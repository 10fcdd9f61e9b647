/*
 * Keeps what a TMPVBasePlayer logs so that a test can search it. Log puts each message in one list
 * and errors in a second as well, and readers get copies. One mutex guards both lists, because a
 * message may arrive on another thread while a test reads.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "player/mpvbaseplayer.h"

// A player whose Log lines are kept, and whose event handlers a test may drive
// directly (as the event thread would).
class LoggingPlayer : public TMPVBasePlayer {
public:
    // Shut down here, while the Log override and its lists still exist; in the base destructor
    // they would be gone.
    ~LoggingPlayer() override { UninitPlayer(); }

    using TMPVBasePlayer::DoEventFileLoaded;
    using TMPVBasePlayer::DoEventLogMsg;
    using TMPVBasePlayer::DoEventPropertyChange;

    std::vector<std::string> LogLines() const
    {
        std::lock_guard<std::mutex> cGuard(m_cMutex);
        return m_yLines;
    }
    std::vector<std::string> ErrorLines() const
    {
        std::lock_guard<std::mutex> cGuard(m_cMutex);
        return m_yErrors;
    }
    bool Logged(const std::string& sText) const
    {
        // LogLines takes the lock itself, so it must not be held here: std::mutex cannot be locked
        // twice by one thread.
        const auto yLines = LogLines();
        return std::any_of(
            yLines.begin(), yLines.end(), [&](const std::string& s) { return s.find(sText) != std::string::npos; });
    }

protected:
    void Log(const std::string& sMsg, bool bError) override
    {
        std::lock_guard<std::mutex> cGuard(m_cMutex);
        m_yLines.push_back(sMsg);
        if (bError) {
            m_yErrors.push_back(sMsg);
        }
    }

private:
    mutable std::mutex m_cMutex;
    std::vector<std::string> m_yLines;
    std::vector<std::string> m_yErrors;
};
