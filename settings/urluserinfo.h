#pragma once

#include <QString>

namespace zelto {

// The parts of a stream address around its user information:
//   prefix = everything up to and including the first "://"
//   authority = the text after that up to the first "/", "?" or "#"
//   user information = the part of the authority before its last "@", split at its first ":"
// Used to insert, replace, protect and mask credentials without each caller parsing addresses again.
// The authority ends where FFmpeg's address splitting ends it, so what is taken for the password here
// is exactly what the player will send.
class UrlUserInfo {
public:
    explicit UrlUserInfo(const QString& url);

    bool hasScheme() const;   // the address contains "://"
    bool hasUserInfo() const; // the authority contains "@"
    bool hasPassword() const; // the user information contains ":"
    QString user() const;
    QString password() const;

    // The address with the password replaced by `password` (user information kept otherwise).
    QString withPassword(const QString& password) const;
    // The address with the user information replaced by user[:password]@ (or removed when user is empty).
    QString withUserInfo(const QString& user, const QString& password) const;
    // The address for display: the password, when there is one, shown as "***".
    QString masked() const;
    // The address as edited from its masked form: where the password still reads "***", sOriginal's password.
    QString unmasked(const QString& sOriginal) const;
    // The address with its password in protected form (for files), and back (for playing).
    // Without a password, or when it is already in that form, the address comes back unchanged.
    QString withProtectedPassword() const;
    QString withRevealedPassword() const;
    QString url() const;

    // A user name or password as an address carries it: UTF-8 with every byte other than letters,
    // digits and "-._~" percent-encoded, so "@", ":", "/", "?", "#" and "%" can never end it early.
    static QString encoded(const QString& sPlain);
    // The plain text of a user name or password as an address carries it (the reverse of encoded).
    static QString decoded(const QString& sEncoded);
    // Text such as a log line with the password of every address in it shown as "***".
    static QString maskedInText(const QString& sText);

private:
    QString m_sUrl;
    int m_nAuthStart = -1; // index just after "://", -1 without a scheme
    int m_nAuthEnd = -1;   // index of the first "/", "?" or "#" after it, or the length
    int m_nAt = -1;        // index of the last "@" inside the authority, -1 when none
    int m_nColon = -1;     // index of the first ":" inside the user information, -1 when none
};

} // namespace zelto
