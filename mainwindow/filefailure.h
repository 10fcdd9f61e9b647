#pragma once

#include <QString>

// Why a local file cannot be played, in the user's words, when a player's message names the cause
// (a missing file, no right to read it, a format libmpv does not know); empty for any other message.
QString FileFailureReason(const QString& sMsg);
