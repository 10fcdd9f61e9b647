/*
 * Talks to an ONVIF camera by posting SOAP envelopes and turning each reply into a parsed value or
 * an error text. Every request goes out through call and comes back through finishReply, which
 * sorts out timeouts, refused logins, faults and malformed answers before the calling method picks
 * its own elements. Two results are kept for later requests: the clock offset from readClock,
 * which dates the signatures, and the service addresses from getServices. So login, which gathers
 * both, belongs before readStreams and the camera moves. Nothing blocks; results arrive through
 * callbacks.
 */
#include "onvif/onvifclient.h"

#include "onvif/onvifxml.h"

#include <QAuthenticator>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

namespace zelto {

namespace {

// Names of dynamic properties set on a reply, so each request carries its own marks and requests
// under way together do not mix them up.
const char* const kTriedLogin = "zeltoTriedLogin";
const char* const kTimedOut = "zeltoTimedOut";

const QByteArray kDeviceNs = "http://www.onvif.org/ver10/device/wsdl/";
const QByteArray kMediaNs = "http://www.onvif.org/ver10/media/wsdl/";
const QByteArray kPtzNs = "http://www.onvif.org/ver20/ptz/wsdl/";

// Velocities go out within -1 to 1, with three decimals and a dot in any locale: 0.5 becomes
// "0.500" and 1.7 becomes "1.000".
QByteArray number(double value)
{
    return QByteArray::number(std::clamp(value, -1.0, 1.0), 'f', 3);
}

// A relative or broken address yields an empty QUrl, which mediaAddress and ptzAddress take as the
// sign to use the device address. Text such as "/onvif/media" has no host and so counts as
// missing.
QUrl serviceUrl(const QString& sText)
{
    const QUrl url(sText.trimmed());
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// Sort key for readStreams: 1920 by 1080 gives 2073600 and goes ahead of 640 by 480 with 307200.
int pixels(const TOnvifProfile& p)
{
    return p.width * p.height;
}

} // namespace

TOnvifClient::TOnvifClient(const QUrl& deviceAddress, QObject* parent)
    : QObject(parent), m_cDevice(deviceAddress), m_pNetwork(new QNetworkAccessManager(this))
{
    // Cameras are on the local network: a proxy from the environment must not see the requests.
    m_pNetwork->setProxy(QNetworkProxy::NoProxy);
    // Answers a login request made over HTTP, which is separate from the signed header that call
    // puts inside the envelope. A camera may want either one.
    connect(m_pNetwork, &QNetworkAccessManager::authenticationRequired, this,
        [this](QNetworkReply* reply, QAuthenticator* authenticator) {
            // Asked again on the same request means the camera refused these credentials: leaving
            // the authenticator empty ends the request as refused instead of asking forever.
            if (reply->property(kTriedLogin).toBool() || m_sUser.isEmpty())
                return;
            reply->setProperty(kTriedLogin, true);
            authenticator->setUser(m_sUser);
            authenticator->setPassword(m_sPassword);
        });
}

TOnvifClient::~TOnvifClient() = default;

void TOnvifClient::setCredentials(const QString& sUser, const QString& sPassword)
{
    m_sUser = sUser;
    m_sPassword = sPassword;
    // The network manager remembers logins and open connections; without clearing them, later
    // requests could still go out under the former user.
    m_pNetwork->clearAccessCache();
}

// Posts one SOAP request and hands answer the parsed reply or a failure. bSigned adds the security
// header, but only when a user name is set; a login over HTTP works either way.
void TOnvifClient::call(
    const QUrl& service, const QByteArray& action, const QByteArray& body, bool bSigned, Answer answer)
{
    QNetworkRequest request(service);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
        QByteArray("application/soap+xml; charset=utf-8; action=\"" + action + "\""));
    // A redirect is not followed, so the signed envelope goes only to the address given.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The header carries a creation time that cameras compare with their own clock. Adding the
    // offset from readClock gives the camera's time: with an offset of 300000 ms, a request made
    // at 12:00 is dated 12:05.
    const QByteArray header = bSigned && !m_sUser.isEmpty()
        ? onvif::securityHeader(m_sUser, m_sPassword, QDateTime::currentDateTimeUtc().addMSecs(m_nClockOffsetMs))
        : QByteArray();
    QNetworkReply* reply = m_pNetwork->post(request, onvif::envelope(header, body));
    // The timer is a child of the reply and goes with it, so it cannot fire on a deleted reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        // Marked before the abort, because abort emits finished and the handler below reads the
        // mark.
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    timer->start(m_nTimeoutMs);
    const QString what = QString::fromLatin1(action.mid(action.lastIndexOf('/') + 1));
    // With the client as context, the handler is dropped when the client is destroyed, and answer
    // is then not called. The reply is still emitting its signal here, so it must be deleted later
    // and not at once.
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer, what, service] {
        reply->deleteLater();
        finishReply(reply, reply->property(kTimedOut).toBool(), [answer, what, service](Result<TXmlNode> r) {
            if (!r.ok())
                qCInfo(lcOnvif).noquote() << what << service.toString(QUrl::RemoveUserInfo) << "failed:" << r.error();
            answer(std::move(r));
        });
    });
}

// Calls answer once, with the first check that applies. Other HTTP errors do not end the matter by
// themselves: a SOAP fault comes with an error status too, and its body holds the reason, so the
// body is still read and parsed.
void TOnvifClient::finishReply(QNetworkReply* reply, bool bTimedOut, const Answer& answer)
{
    // Tested first, since an aborted reply may also have status 0 and would then be reported as
    // not reached.
    if (bTimedOut)
        return answer(Failure{onvif::MsgNoAnswer()});
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::AuthenticationRequiredError || status == 401)
        return answer(Failure{onvif::MsgAccessDenied()});
    const QByteArray data = reply->readAll();
    // Without a status no HTTP answer came at all, as with a refused connection or an unknown
    // host.
    if (status == 0)
        return answer(Failure{onvif::MsgNotReached(reply->errorString())});
    if (data.trimmed().isEmpty())
        return answer(Failure{onvif::MsgNoAnswer()});
    Result<TXmlNode> parsed = onvif::parse(data);
    if (!parsed.ok())
        return answer(std::move(parsed));
    // A login can also be refused by a SOAP fault instead of status 401. Testing for it before the
    // general fault gives both the same message, which getServices and login compare against.
    if (onvif::isAuthFault(parsed.value()))
        return answer(Failure{onvif::MsgAccessDenied()});
    if (const QString fault = onvif::faultReason(parsed.value()); !fault.isEmpty())
        return answer(Failure{fault});
    if (!parsed.value().find(QStringLiteral("Body")))
        return answer(Failure{onvif::MsgBadAnswer()});
    answer(std::move(parsed));
}

// Requests go to the device address until getServices has stored a media address, and also when
// the camera gave no usable one.
QUrl TOnvifClient::mediaAddress() const
{
    return m_cServices.media.isEmpty() ? m_cDevice : m_cServices.media;
}

QUrl TOnvifClient::ptzAddress() const
{
    return m_cServices.ptz.isEmpty() ? m_cDevice : m_cServices.ptz;
}

// Measures how far the camera's clock is from the local one and keeps the result for signing. Sent
// unsigned, because a signature dated by the wrong clock could be refused before the offset is
// known.
void TOnvifClient::readClock(Done<qint64> done)
{
    call(m_cDevice, kDeviceNs + "GetSystemDateAndTime", "<tds:GetSystemDateAndTime/>", false,
        [this, done](Result<TXmlNode> r) {
            if (!r.ok())
                return done(Failure{r.error()});
            const TXmlNode* utc = r.value().find(QStringLiteral("UTCDateTime"));
            if (!utc)
                return done(Failure{onvif::MsgBadAnswer()});
            // Text that is not a number converts to 0, which is no valid year, month or day, so an
            // incomplete date ends as a bad answer.
            const QDate date(utc->textOf(QStringLiteral("Year")).toInt(), utc->textOf(QStringLiteral("Month")).toInt(),
                utc->textOf(QStringLiteral("Day")).toInt());
            const QTime time(utc->textOf(QStringLiteral("Hour")).toInt(), utc->textOf(QStringLiteral("Minute")).toInt(),
                utc->textOf(QStringLiteral("Second")).toInt());
            if (!date.isValid() || !time.isValid())
                return done(Failure{onvif::MsgBadAnswer()});
            // Camera time minus local time: 12:05:00 on the camera and 12:00:00 here give 300000,
            // and a camera that lags gives a negative number.
            m_nClockOffsetMs = QDateTime::currentDateTimeUtc().msecsTo(QDateTime(date, time, QTimeZone::utc()));
            done(m_nClockOffsetMs);
        });
}

// Signed, so login uses it as the first test of the user name and password. Only the response
// element is required; the texts in it are passed on unchecked.
void TOnvifClient::getDeviceInformation(Done<TOnvifDeviceInfo> done)
{
    call(
        m_cDevice, kDeviceNs + "GetDeviceInformation", "<tds:GetDeviceInformation/>", true, [done](Result<TXmlNode> r) {
            if (!r.ok())
                return done(Failure{r.error()});
            const TXmlNode* info = r.value().find(QStringLiteral("GetDeviceInformationResponse"));
            if (!info)
                return done(Failure{onvif::MsgBadAnswer()});
            done(TOnvifDeviceInfo{info->textOf(QStringLiteral("Manufacturer")), info->textOf(QStringLiteral("Model")),
                info->textOf(QStringLiteral("FirmwareVersion")), info->textOf(QStringLiteral("SerialNumber"))});
        });
}

// Finds the media and PTZ addresses and keeps them in m_cServices. GetServices is tried only when
// GetCapabilities fails for a reason other than a refusal or silence. If both fail, the addresses
// already stored stay as they were.
void TOnvifClient::getServices(Done<TOnvifServices> done)
{
    call(m_cDevice, kDeviceNs + "GetCapabilities",
        "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>", true,
        [this, done](Result<TXmlNode> r) {
            if (r.ok()) {
                const TXmlNode* media = r.value().find(QStringLiteral("Media"));
                const TXmlNode* ptz = r.value().find(QStringLiteral("PTZ"));
                m_cServices.media = media ? serviceUrl(media->textOf(QStringLiteral("XAddr"))) : QUrl();
                m_cServices.ptz = ptz ? serviceUrl(ptz->textOf(QStringLiteral("XAddr"))) : QUrl();
                return done(m_cServices);
            }
            // A second request would meet the same refusal, or could wait out another whole
            // timeout.
            if (r.error() == onvif::MsgAccessDenied() || r.error() == onvif::MsgNoAnswer())
                return done(Failure{r.error()});
            // Newer devices may have dropped the older call.
            call(m_cDevice, kDeviceNs + "GetServices",
                "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>", true,
                [this, done](Result<TXmlNode> s) {
                    if (!s.ok())
                        return done(Failure{s.error()});
                    std::vector<const TXmlNode*> services;
                    s.value().findAll(QStringLiteral("Service"), services);
                    // Cleared first, so that a service missing from this list does not keep an
                    // earlier address.
                    m_cServices = {};
                    for (const TXmlNode* service : services) {
                        const QString ns = service->textOf(QStringLiteral("Namespace"));
                        const QUrl url = serviceUrl(service->textOf(QStringLiteral("XAddr")));
                        // Compared without the closing slash that kMediaNs and kPtzNs carry for
                        // building action names. Services of other namespaces are passed over.
                        if (ns == QLatin1String("http://www.onvif.org/ver10/media/wsdl"))
                            m_cServices.media = url;
                        else if (ns == QLatin1String("http://www.onvif.org/ver20/ptz/wsdl"))
                            m_cServices.ptz = url;
                    }
                    done(m_cServices);
                });
        });
}

// Keeps the camera's order and treats an empty list as a success; readStreams does the sorting and
// rejects the empty list.
void TOnvifClient::getProfiles(Done<QList<TOnvifProfile>> done)
{
    call(mediaAddress(), kMediaNs + "GetProfiles", "<trt:GetProfiles/>", true, [done](Result<TXmlNode> r) {
        if (!r.ok())
            return done(Failure{r.error()});
        std::vector<const TXmlNode*> nodes;
        r.value().findAll(QStringLiteral("Profiles"), nodes);
        QList<TOnvifProfile> profiles;
        for (const TXmlNode* node : nodes) {
            TOnvifProfile profile;
            profile.token = node->attributes.value(QStringLiteral("token"));
            profile.name = node->textOf(QStringLiteral("Name"));
            if (const TXmlNode* encoder = node->find(QStringLiteral("VideoEncoderConfiguration"))) {
                profile.width = encoder->textOf(QStringLiteral("Width")).toInt();
                profile.height = encoder->textOf(QStringLiteral("Height")).toInt();
            }
            profile.hasPtz = node->find(QStringLiteral("PTZConfiguration")) != nullptr;
            // Later requests name a profile by its token, so one without a token could not be
            // used.
            if (!profile.token.isEmpty())
                profiles.append(profile);
        }
        done(profiles);
    });
}

// Asks for the RTSP address of one profile. The token comes from the camera and is put into XML
// text, so it is escaped.
void TOnvifClient::getStreamUri(const QString& sProfileToken, Done<QString> done)
{
    call(mediaAddress(), kMediaNs + "GetStreamUri",
        "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
        "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
        "<trt:ProfileToken>" +
            onvif::escaped(sProfileToken) + "</trt:ProfileToken></trt:GetStreamUri>",
        true, [done](Result<TXmlNode> r) {
            if (!r.ok())
                return done(Failure{r.error()});
            const QString uri = r.value().textOf(QStringLiteral("Uri"));
            if (uri.isEmpty())
                return done(Failure{onvif::MsgBadAnswer()});
            done(uri);
        });
}

// Starts a move that lasts until stop, or until a limit of the camera's own, as no Timeout is
// sent. Pan 0.5 with tilt and zoom 0 sends x="0.500", y="0.000" and a zoom of "0.000".
void TOnvifClient::continuousMove(const QString& sProfileToken, double pan, double tilt, double zoom, Done<void> done)
{
    call(ptzAddress(), kPtzNs + "ContinuousMove",
        "<tptz:ContinuousMove><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:Velocity><tt:PanTilt x=\"" + number(pan) + "\" y=\"" + number(tilt) +
            "\"/><tt:Zoom x=\"" + number(zoom) + "\"/></tptz:Velocity></tptz:ContinuousMove>",
        true, [done](Result<TXmlNode> r) { done(r.ok() ? Result<void>() : Result<void>(Failure{r.error()})); });
}

// Ends pan, tilt and zoom together, whichever of them the move used.
void TOnvifClient::stop(const QString& sProfileToken, Done<void> done)
{
    call(ptzAddress(), kPtzNs + "Stop",
        "<tptz:Stop><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>",
        true, [done](Result<TXmlNode> r) { done(r.ok() ? Result<void>() : Result<void>(Failure{r.error()})); });
}

// A camera without presets gives an empty list, not a failure. The tokens returned are what
// gotoPreset takes.
void TOnvifClient::getPresets(const QString& sProfileToken, Done<QList<TOnvifPreset>> done)
{
    call(ptzAddress(), kPtzNs + "GetPresets",
        "<tptz:GetPresets><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken></tptz:GetPresets>",
        true, [done](Result<TXmlNode> r) {
            if (!r.ok())
                return done(Failure{r.error()});
            std::vector<const TXmlNode*> nodes;
            r.value().findAll(QStringLiteral("Preset"), nodes);
            QList<TOnvifPreset> presets;
            for (const TXmlNode* node : nodes)
                presets.append({node->attributes.value(QStringLiteral("token")), node->textOf(QStringLiteral("Name"))});
            done(presets);
        });
}

void TOnvifClient::gotoPreset(const QString& sProfileToken, const QString& sPresetToken, Done<void> done)
{
    call(ptzAddress(), kPtzNs + "GotoPreset",
        "<tptz:GotoPreset><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:PresetToken>" + onvif::escaped(sPresetToken) +
            "</tptz:PresetToken></tptz:GotoPreset>",
        true, [done](Result<TXmlNode> r) { done(r.ok() ? Result<void>() : Result<void>(Failure{r.error()})); });
}

// Runs its requests strictly in turn: the clock first, so that the signed ones after it are dated
// rightly, then the device information, then the services. The device information is what done
// receives; the service addresses only stay stored in the client.
void TOnvifClient::login(Done<TOnvifDeviceInfo> done)
{
    readClock([this, done](Result<qint64> clock) {
        if (!clock.ok())
            return done(Failure{clock.error()});
        getDeviceInformation([this, done](Result<TOnvifDeviceInfo> info) {
            if (!info.ok())
                return done(info);
            getServices([done, info](Result<TOnvifServices> services) {
                // A device without a capability list still serves media at its device address.
                if (!services.ok() && services.error() == onvif::MsgAccessDenied())
                    return done(Failure{services.error()});
                done(info);
            });
        });
    });
}

// Delivers the profiles with their stream addresses, largest picture first.
void TOnvifClient::readStreams(Done<QList<TOnvifProfile>> done)
{
    getProfiles([this, done](Result<QList<TOnvifProfile>> profiles) {
        if (!profiles.ok())
            return done(profiles);
        if (profiles.value().isEmpty())
            return done(Failure{onvif::MsgBadAnswer()});
        QList<TOnvifProfile> sorted = profiles.value();
        // A stable sort keeps the camera's own order among profiles of equal size.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const TOnvifProfile& a, const TOnvifProfile& b) { return pixels(a) > pixels(b); });
        streamsFrom(sorted, 0, done);
    });
}

// Fetches one stream address at a time, each answer starting the next request. With two profiles
// it runs for index 0 and 1, and the call with index 2 delivers the list. One failure ends the
// whole run, and the addresses found so far are not delivered.
void TOnvifClient::streamsFrom(QList<TOnvifProfile> profiles, int nIndex, Done<QList<TOnvifProfile>> done)
{
    if (nIndex >= profiles.size())
        return done(profiles);
    const QString token = profiles[nIndex].token;
    // The list travels by value from step to step, so no shared state is needed between answers;
    // mutable lets the callback write the address into its own copy.
    getStreamUri(token, [this, profiles, nIndex, done](Result<QString> uri) mutable {
        if (!uri.ok())
            return done(Failure{uri.error()});
        profiles[nIndex].streamUri = uri.value();
        streamsFrom(profiles, nIndex + 1, done);
    });
}

} // namespace zelto
