#pragma once

#include <QString>

// True when a player's message tells that the camera refused the login (an answer 401 or any
// word about authorization), whichever way the message is cased.
bool IsLoginFailure(const QString& sMsg);
