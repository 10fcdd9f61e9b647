#pragma once

#include "catalogue/camerarecord.h"

#include <QString>

namespace zelto {

// The stream address of a catalogue row, with the user name and password put after "://".
// Both are percent-encoded there (the row keeps them plain); the result goes to the player as it is.
QString PlayRow(const CameraRecord& row);

// The address with user and password (percent-encoded) put after its first "://". Unchanged without "://", when
// user or password is empty, or when an "@" follows "://" outside the address's own user
// information. User information already in the address is replaced, so a login retry can
// correct a wrong stored password.
QString AddCredentialsToURL(const QString& sUrl, const QString& sUser, const QString& sPassword);

// True when both addresses name the same stream, whatever user information either carries.
bool SameStreamAddress(const QString& sUrl, const QString& sOther);

// The address as captions and hints show it: its password masked.
QString MaskPasswordInURL(const QString& sUrl);

} // namespace zelto
