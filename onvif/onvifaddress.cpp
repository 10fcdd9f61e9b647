/*
 * Tells whether a URL has the right scheme and points at the device's own host; ports and paths
 * are not compared.
 */
#include "onvif/onvifaddress.h"

#include <QHostAddress>

namespace zelto::onvif {

namespace {

bool hasScheme(const QUrl& url, const char* sPlain, const char* sSecure)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String(sPlain) || scheme == QLatin1String(sSecure);
}

} // namespace

bool sameHost(const QString& sHostA, const QString& sHostB)
{
    if (sHostA.isEmpty() || sHostB.isEmpty())
        return false;
    const QHostAddress a(sHostA);
    const QHostAddress b(sHostB);
    if (!a.isNull() || !b.isNull())
        return a.isEqual(b, QHostAddress::TolerantConversion);
    return sHostA.compare(sHostB, Qt::CaseInsensitive) == 0;
}

bool isServiceAddress(const QUrl& url, const QString& sDeviceHost)
{
    return url.isValid() && hasScheme(url, "http", "https") && sameHost(url.host(), sDeviceHost);
}

bool isStreamAddress(const QUrl& url, const QString& sDeviceHost)
{
    return url.isValid() && hasScheme(url, "rtsp", "rtsps") && sameHost(url.host(), sDeviceHost);
}

} // namespace zelto::onvif
