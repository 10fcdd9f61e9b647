#pragma once

#include <QString>

namespace zelto {

// Reversible per-user protection of passwords kept at rest (catalogue column, history addresses).
// The key lives in the desktop's secret store when one answers, else in a key file only the user can read.
// A protected value starts with a marker that no plain password or plain address can carry,
// so values written in the clear by earlier versions still read as plain text.
class PasswordProtector {
public:
    // "" stays "". Never fails: without a usable key store it still returns a protected value.
    static QString protect(const QString& plain);
    // Plain values come back unchanged; a protected value that cannot be decrypted
    // (another user's key, damaged text) comes back as "".
    static QString reveal(const QString& stored);
    static bool isProtected(const QString& stored);
    // Forget the key held in memory, so the next call loads it again (tests switch users this way).
    static void resetKeyCache();
};

} // namespace zelto
