#pragma once

#include <QString>

// True when a player's message tells that the camera refused the login: a 401 or 403 answered to
// DESCRIBE, SETUP or PLAY, as TConnectionState::ReasonOf reads it.
bool IsLoginFailure(const QString& sMsg);
