#include "settings/passwordprotector.h"

#include "settings/keyfile.h"
#include "settings/logcategories.h"
#include "settings/secretkeystore.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <sodium.h>

#include <optional>

namespace zelto {

namespace {

// The marker. Braces may not appear unencoded anywhere in an address (RFC 3986), and an address
// whose password carries them does not even reach a camera, so no working plain address holds it;
// a typed password starting with exactly these six characters is not a real concern. It is plain
// ASCII without "=", ":", "@", "/", "?", "#", quotes or line breaks, so it passes unchanged through
// an INI value, a SQLite text column and the user information of an address. The payload after it
// is URL-safe base64 without padding (the same alphabet-safety), of nonce + secretbox.
const char kMarker[] = "{zpw1}";
constexpr int kMarkerLength = sizeof(kMarker) - 1;
constexpr int kBase64Variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

QMutex g_keyLock;
std::optional<QByteArray> g_key; // crypto_secretbox_KEYBYTES bytes, loaded on first use

QByteArray newRandomKey()
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

QByteArray toBase64(const QByteArray& data)
{
    QByteArray text(int(sodium_base64_ENCODED_LEN(size_t(data.size()), kBase64Variant)), Qt::Uninitialized);
    sodium_bin2base64(text.data(), size_t(text.size()), reinterpret_cast<const unsigned char*>(data.constData()),
        size_t(data.size()), kBase64Variant);
    text.chop(1); // the terminating zero
    return text;
}

std::optional<QByteArray> fromBase64(const QByteArray& text)
{
    QByteArray data(text.size(), Qt::Uninitialized);
    size_t nLength = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(data.data()), size_t(data.size()), text.constData(),
            size_t(text.size()), nullptr, &nLength, nullptr, kBase64Variant) != 0)
        return std::nullopt;
    data.truncate(qsizetype(nLength));
    return data;
}

std::optional<QByteArray> keyFromSecretStore(SecretKeyStore::Answer& eAnswer)
{
    std::string sText;
    eAnswer = SecretKeyStore::lookup(sText);
    if (eAnswer != SecretKeyStore::Answer::Found)
        return std::nullopt;
    std::optional<QByteArray> key = fromBase64(QByteArray::fromStdString(sText));
    sodium_memzero(sText.data(), sText.size());
    if (key && key->size() == crypto_secretbox_KEYBYTES)
        return key;
    return std::nullopt;
}

std::optional<QByteArray> keyFromFile()
{
    QByteArray key;
    switch (KeyFile::read(key, crypto_secretbox_KEYBYTES)) {
    case KeyFile::Status::Ok:
        return key;
    case KeyFile::Status::Damaged:
        KeyFile::setAsideDamaged();
        return std::nullopt;
    case KeyFile::Status::Missing:
        return std::nullopt;
    }
    return std::nullopt;
}

// The secret store first; a key file made while the store was away keeps serving, so values
// protected then stay readable. Only when neither holds a key is a new one made.
QByteArray loadOrCreateKey()
{
    SecretKeyStore::Answer eAnswer = SecretKeyStore::Answer::Unavailable;
    if (std::optional<QByteArray> key = keyFromSecretStore(eAnswer))
        return *key;
    if (std::optional<QByteArray> key = keyFromFile())
        return *key;
    QByteArray key = newRandomKey();
    if (eAnswer == SecretKeyStore::Answer::Missing && SecretKeyStore::store(toBase64(key).toStdString()))
        return key;
    // Without any place to keep it the key lives for this run only: values protected now
    // read as empty passwords later, which leads to the credentials prompt, never to plain text.
    const Result<QByteArray> kept = KeyFile::createOrAdopt(key);
    if (!kept.ok())
        qCWarning(lcSettings).noquote() << kept.error() << "- the password key serves this run only";
    return kept.valueOr(key);
}

bool sodiumReady()
{
    static const bool s_bReady = sodium_init() >= 0;
    return s_bReady;
}

QByteArray currentKey()
{
    QMutexLocker lock(&g_keyLock);
    if (!g_key)
        g_key = loadOrCreateKey();
    return *g_key;
}

} // namespace

bool PasswordProtector::isProtected(const QString& sStored)
{
    return sStored.startsWith(QLatin1String(kMarker, kMarkerLength));
}

QString PasswordProtector::protect(const QString& sPlain)
{
    if (sPlain.isEmpty() || isProtected(sPlain))
        return sPlain;
    if (!sodiumReady())
        return QLatin1String(kMarker, kMarkerLength); // unreadable, but never the plain text
    const QByteArray key = currentKey();
    const QByteArray plain = sPlain.toUtf8();
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto* pNonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(pNonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(pNonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()), pNonce,
        reinterpret_cast<const unsigned char*>(key.constData()));
    return QLatin1String(kMarker, kMarkerLength) + QString::fromLatin1(toBase64(sealed));
}

QString PasswordProtector::reveal(const QString& sStored)
{
    if (!isProtected(sStored))
        return sStored;
    if (!sodiumReady())
        return QString();
    const std::optional<QByteArray> sealed = fromBase64(sStored.mid(kMarkerLength).toLatin1());
    const int nOverhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (!sealed || sealed->size() < nOverhead)
        return QString();
    const QByteArray key = currentKey();
    const auto* pNonce = reinterpret_cast<const unsigned char*>(sealed->constData());
    QByteArray plain(sealed->size() - nOverhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), pNonce + crypto_secretbox_NONCEBYTES,
            size_t(sealed->size()) - crypto_secretbox_NONCEBYTES, pNonce,
            reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return QString();
    return QString::fromUtf8(plain);
}

void PasswordProtector::resetKeyCache()
{
    QMutexLocker lock(&g_keyLock);
    if (g_key)
        sodium_memzero(g_key->data(), size_t(g_key->size()));
    g_key.reset();
}

} // namespace zelto
