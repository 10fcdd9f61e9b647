/*
 * Turns a device's WWW-Authenticate text into the Authorization value that answers it. The header
 * is first split into schemes with their parameters; fromChallenge takes the first Digest one it
 * can answer and copies its fields into the object. authorization then hashes those fields with
 * the account and the request, so one object can serve many requests under the same nonce.
 */
#include "onvif/httpdigest.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

namespace zelto {

namespace {

// The schemes of a WWW-Authenticate header with their parameters; several headers arrive joined by
// commas or new lines. A token without "=" starts a new scheme.
QList<std::pair<QByteArray, QHash<QByteArray, QByteArray>>> challenges(const QByteArray& header)
{
    QList<std::pair<QByteArray, QHash<QByteArray, QByteArray>>> found;
    qsizetype i = 0;
    const qsizetype n = header.size();
    const auto skipSpace = [&] {
        while (i < n &&
            (header[i] == ' ' || header[i] == '\t' || header[i] == ',' || header[i] == '\n' || header[i] == '\r'))
            ++i;
    };
    // For example, Digest realm="a, b", nonce=x gives one scheme, digest, with realm "a, b" and
    // nonce x: the comma inside the quotes is kept.
    while (i < n) {
        skipSpace();
        const qsizetype start = i;
        while (i < n && header[i] != ' ' && header[i] != '=' && header[i] != ',' && header[i] != '\n')
            ++i;
        const QByteArray token = header.mid(start, i - start).trimmed();
        // Reached at the end of the text or at a stray "="; i would not move any more, so going on
        // would loop for ever.
        if (token.isEmpty())
            break;
        if (i < n && header[i] == '=' && !found.isEmpty()) {
            ++i;
            QByteArray value;
            if (i < n && header[i] == '"') {
                for (++i; i < n && header[i] != '"'; ++i) {
                    if (header[i] == '\\' && i + 1 < n)
                        ++i;
                    // No control character of a device's reaches the header sent back.
                    if (uchar(header[i]) >= 0x20)
                        value += header[i];
                }
                // Steps over the closing quote. If that is missing, i ends at n + 1, which every i
                // < n test still turns away.
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && header[i] != ',' && header[i] != ' ' && header[i] != '\n')
                    ++i;
                value = header.mid(valueStart, i - valueStart);
            }
            // Names are lower-cased so that lookups ignore case; a repeated name keeps its last
            // value.
            found.back().second.insert(token.toLower(), value);
        } else {
            found.append({token.toLower(), {}});
        }
    }
    return found;
}

QByteArray quoted(const QByteArray& value)
{
    // Backslashes go first, or those put before the quotes would be doubled: a"b becomes a\"b.
    return '"' + QByteArray(value).replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

} // namespace

std::optional<THttpDigest> THttpDigest::fromChallenge(const QByteArray& header)
{
    for (const auto& [scheme, params] : challenges(header)) {
        if (scheme != "digest" || params.value("nonce").isEmpty())
            continue;
        // Without an algorithm MD5 applies; others, such as MD5-sess, are passed over for the next
        // challenge.
        const QByteArray algorithm = params.value("algorithm", "MD5").toUpper();
        if (algorithm != "MD5" && algorithm != "SHA-256")
            continue;
        const QList<QByteArray> qops = params.value("qop").split(',');
        const bool bAuth =
            std::any_of(qops.begin(), qops.end(), [](const QByteArray& q) { return q.trimmed() == "auth"; });
        // A qop list without "auth" (auth-int only) is not one this client can answer.
        if (params.contains("qop") && !bAuth)
            continue;
        THttpDigest digest;
        digest.m_sRealm = params.value("realm");
        digest.m_sNonce = params.value("nonce");
        digest.m_sOpaque = params.value("opaque");
        digest.m_sAlgorithm = algorithm;
        digest.m_bQopAuth = bAuth;
        return digest;
    }
    return std::nullopt;
}

bool THttpDigest::asksForBasic(const QByteArray& header)
{
    bool bBasic = false;
    for (const auto& challenge : challenges(header))
        bBasic = bBasic || challenge.first == "basic";
    return bBasic && !fromChallenge(header);
}

QByteArray THttpDigest::hash(const QByteArray& data) const
{
    return QCryptographicHash::hash(
        data, m_sAlgorithm == "SHA-256" ? QCryptographicHash::Sha256 : QCryptographicHash::Md5)
        .toHex();
}

QByteArray THttpDigest::authorization(
    const QByteArray& method, const QByteArray& uri, const QString& sUser, const QString& sPassword)
{
    // method and uri must be those of the request itself, since the server works out the same
    // hash. The realm is hashed raw and quoted only in the header.
    const QByteArray user = sUser.toUtf8();
    const QByteArray ha1 = hash(user + ':' + m_sRealm + ':' + sPassword.toUtf8());
    const QByteArray ha2 = hash(method + ':' + uri);
    QByteArray value = "Digest username=" + quoted(user) + ", realm=" + quoted(m_sRealm) +
        ", nonce=" + quoted(m_sNonce) + ", uri=" + quoted(uri) + ", algorithm=" + m_sAlgorithm;
    if (m_bQopAuth) {
        // Eight hex digits, 00000001 on the first use and 0000000a on the tenth. The same text
        // goes into the header and the hash, and a server may refuse a repeated count.
        const QByteArray count = QByteArray::number(++m_nCount, 16).rightJustified(8, '0');
        const QByteArray cnonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        value += ", qop=auth, nc=" + count + ", cnonce=\"" + cnonce + "\", response=\"" +
            hash(ha1 + ':' + m_sNonce + ':' + count + ':' + cnonce + ":auth:" + ha2) + '"';
    } else {
        value += ", response=\"" + hash(ha1 + ':' + m_sNonce + ':' + ha2) + '"';
    }
    if (!m_sOpaque.isEmpty())
        value += ", opaque=" + quoted(m_sOpaque);
    return value;
}

} // namespace zelto
