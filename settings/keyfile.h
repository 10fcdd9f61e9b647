#pragma once

#include "settings/result.h"

#include <QByteArray>
#include <QString>

namespace zelto {

// The password key kept in a file only the user can read: $XDG_CONFIG_HOME/zelto/password.key
// (mode 0600 in a 0700 folder). Used when the desktop has no secret store that answers.
class KeyFile {
public:
    enum class Status { Ok, Missing, Damaged };

    static QString path();
    // Reads a key of exactly nKeySize bytes.
    static Status read(QByteArray& key, int nKeySize);
    // Writes the key unless a file is already there; either way the result is the file's key.
    // Several processes may race here (tests run in parallel): the first to link its file wins.
    static Result<QByteArray> createOrAdopt(const QByteArray& key);
    // Moves a damaged file aside so a new key can take its place without destroying evidence.
    static void setAsideDamaged();
};

} // namespace zelto
