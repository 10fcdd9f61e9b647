#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelto {

// HTTP Digest (RFC 7616) as a device asks for it in a WWW-Authenticate header: MD5 or SHA-256, with
// qop "auth" or without. A challenge that offers only Basic is none: the password would travel as it
// is, and it is never answered.
class THttpDigest {
public:
    // The Digest challenge among the header's values ("Basic realm=…, Digest realm=…, nonce=…"), if any.
    static std::optional<THttpDigest> fromChallenge(const QByteArray& header);
    // Whether the header asks for Basic (and offers no Digest).
    static bool asksForBasic(const QByteArray& header);

    // The Authorization header's value for one request; each call counts a use of the nonce.
    QByteArray authorization(
        const QByteArray& method, const QByteArray& uri, const QString& sUser, const QString& sPassword);

private:
    QByteArray hash(const QByteArray& data) const;

    QByteArray m_sRealm;
    QByteArray m_sNonce;
    QByteArray m_sOpaque;
    QByteArray m_sAlgorithm;
    bool m_bQopAuth = false;
    int m_nCount = 0;
};

} // namespace zelto
