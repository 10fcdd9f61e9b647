#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <mpv/client.h>

#include "player/mpvplayerstate.h"

class TMPVBasePlayer;

// Callbacks are raised on the player's event thread (except the change to
// mpsLoading made by OpenFile, raised on the caller's thread) and never while
// the player's lock is held. A handler must not wait for the thread that
// destroys the player; queue the work instead.
using TMPVFileOpen = std::function<void(TMPVBasePlayer* cSender, const std::string& sPath)>;
using TMPVProgressEvent = std::function<void(TMPVBasePlayer* cSender, double fCurSec, double fTotalSec)>;
using TMPVErrorMessage = std::function<void(
    TMPVBasePlayer* cSender, const std::string& sPrefix, std::int32_t nLevel, const std::string& sMsg)>;
using TMPVStateChanged = std::function<void(TMPVBasePlayer* cSender, TMPVPlayerState eState)>;
// The application's log: libmpv's warnings (bError false) and errors, and the engine's failing calls
// ("label=code"), from every player. Raised on whichever thread meets the line, never under a player's lock.
using TMPVLogHook = std::function<void(bool bError, const std::string& sLine)>;
// The OpenGL loader a render path would take (libmpv's get_proc_address).
using TMPVGetProcAddress = void* (*)(void* pCtx, const char* sName);

// pData is libmpv's pointer to the value, except for MPV_FORMAT_STRING where it
// points at a NUL-terminated copy of the text (a const char*), valid during the call.
using TMPVPropertyChangedEvent =
    std::function<void(TMPVBasePlayer* cSender, std::uint64_t nID, mpv_format nFmt, void* pData)>;
