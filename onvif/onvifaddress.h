#pragma once

#include <QString>
#include <QUrl>

namespace zelto::onvif {

// The rule for every address a device gives: it is used only when it names the device itself, the host
// that answered the probe (or that the user typed), and has the kind of scheme its use asks for. So a
// device cannot send the program, or the user's password, anywhere else.

// The same host, an IP address in any of its spellings or a name regardless of case.
bool sameHost(const QString& sHostA, const QString& sHostB);
// A service address: http or https on sDeviceHost.
bool isServiceAddress(const QUrl& url, const QString& sDeviceHost);
// A stream address: rtsp or rtsps on sDeviceHost.
bool isStreamAddress(const QUrl& url, const QString& sDeviceHost);

} // namespace zelto::onvif
