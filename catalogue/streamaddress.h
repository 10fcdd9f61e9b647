#pragma once

#include "catalogue/camerarecord.h"

#include <QString>

namespace zelto {

// The stream address of a catalogue row, with the user name and password put after "://".
// Both are percent-encoded there (the row keeps them plain); the result goes to the player as it is.
QString PlayRow(const CameraRecord& row);

// The address of the row's sub stream as PlayRow builds the main one: with the row's user name and password.
// A sub stream address that carries a login of its own (another account than the row's) plays with that one.
QString PlaySubStream(const CameraRecord& row);

// A sub stream address that carries the row's own login gives it up: the row's columns hold it, and the
// address would otherwise carry it twice when played. True when the address changed.
bool DropRowLoginFromSubStream(CameraRecord& row);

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
