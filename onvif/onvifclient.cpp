/*
 * Turns device operations into SOAP POST requests and boils the XML answers down to small structs
 * or an error text. An operation goes through call, which settles the time-out and logs a failure,
 * to send, which signs and posts, and on to finishReply, which answers or sends once more after a
 * Digest challenge. The clock offset, service addresses and Digest state stay in the object and
 * shape later requests. So readClock belongs before signed requests, and getServices before media
 * and PTZ requests, which otherwise go to the device address. login keeps that order, and
 * readStreams then builds on the addresses it left.
 */
#include "onvif/onvifclient.h"

#include "onvif/onvifaddress.h"
#include "onvif/onvifxml.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace zelto {

namespace {

// Marks put on a reply before it is aborted, so that finishReply can tell a time-out or an
// oversized answer from an ordinary network failure.
const char* const kTimedOut = "zeltoTimedOut";
const char* const kTooLarge = "zeltoTooLarge";

// The slash at the end matters: operation names are appended directly, and call takes the name for
// the log from behind the last slash. readServices compares with the media and PTZ names without
// that slash.
const QByteArray kDeviceNs = "http://www.onvif.org/ver10/device/wsdl/";
const QByteArray kMediaNs = "http://www.onvif.org/ver10/media/wsdl/";
const QByteArray kMedia2Ns = "http://www.onvif.org/ver20/media/wsdl/";
const QByteArray kPtzNs = "http://www.onvif.org/ver20/ptz/wsdl/";

QByteArray number(double value)
{
    // Speeds outside -1 to 1 are cut to the nearest end: 1.7 goes out as 1.000, and -0.25 as
    // -0.250.
    return QByteArray::number(std::clamp(value, -1.0, 1.0), 'f', 3);
}

qint64 pixels(const TOnvifProfile& p)
{
    // Widened before multiplying, because two sides of 65536 give 4294967296, too much for a
    // 32-bit int. A profile of unknown size counts as 0 pixels.
    return qint64(p.width) * qint64(p.height);
}

// A picture side as a device gives it; nonsense becomes 0, "unknown".
int side(const QString& sText)
{
    const int n = sText.toInt();
    // Text that is no number reads as 0, so "abc", "-5" and "70000" all end as 0.
    return n > 0 && n <= 65536 ? n : 0;
}

bool failedToReach(const QString& sError)
{
    // A failure carries just its text, so its kind is told by comparing. The message made with an
    // empty detail serves as the prefix to look for, whatever detail the real one has. readClockAt
    // and getServices decide by this whether another request is worth sending, so the wording must
    // keep a fixed beginning.
    return sError == onvif::MsgNoAnswer() || sError.startsWith(onvif::MsgNotReached(QString()).trimmed());
}

Result<void> asVoid(const Result<TXmlNode>& r)
{
    // Commands have nothing to read in their answer: the tree is dropped, and success or the error
    // text is passed on.
    return r.ok() ? Result<void>() : Result<void>(Failure{r.error()});
}

void abortAsTooLarge(QNetworkReply* reply)
{
    // The mark has to be set before abort, which can emit finished before it returns; finishReply
    // reads the mark there.
    reply->setProperty(kTooLarge, true);
    reply->abort();
}

} // namespace

// The given address is both the current device and the first candidate, so readClock works without
// setDeviceAddresses. A network made here is a child of the client and goes with it.
TOnvifClient::TOnvifClient(const QUrl& deviceAddress, QObject* parent, QNetworkAccessManager* network)
    : QObject(parent), m_cDevice(deviceAddress), m_yCandidates{deviceAddress},
      m_pNetwork(network ? network : new QNetworkAccessManager(this))
{
    // Cameras are on the local network: a proxy from the environment must not see the requests.
    m_pNetwork->setProxy(QNetworkProxy::NoProxy);
}

TOnvifClient::~TOnvifClient() = default;

void TOnvifClient::setDeviceAddresses(const QList<QUrl>& yAddresses)
{
    // All candidates share this host, so when readClockAt moves on to another one, the host that
    // may receive the password stays the same.
    const QString host = m_cDevice.host();
    for (const QUrl& url : yAddresses) {
        // User info is cut from the text, because leftOut() hands it out. A candidate already
        // listed is skipped, or a silent address would cost its time-out twice.
        if (!onvif::isServiceAddress(url, host))
            leaveOut(url.toString(QUrl::RemoveUserInfo));
        else if (!m_yCandidates.contains(url))
            m_yCandidates.append(url);
    }
}

void TOnvifClient::leaveOut(const QString& sAddress)
{
    // Reading services or streams again meets the same addresses, so one is listed once. The list
    // is not cleared between calls.
    if (!m_yLeftOut.contains(sAddress))
        m_yLeftOut.append(sAddress);
}

void TOnvifClient::setCredentials(const QString& sUser, const QString& sPassword)
{
    m_sUser = sUser;
    m_sPassword = sPassword;
    // The stored challenge was answered with the old credentials. Without it the next signed
    // request carries no Authorization header until the camera challenges again.
    m_oDigest.reset();
}

void TOnvifClient::call(const QUrl& service, const QByteArray& action, const QByteArray& body, bool bSigned,
    Answer answer, int nTimeoutMs, std::function<void()> fnSent)
{
    // An action ending in "/GetServices" is logged as "GetServices". Without a slash lastIndexOf
    // gives -1, and the whole action is kept.
    const QString what = QString::fromLatin1(action.mid(action.lastIndexOf('/') + 1));
    // The values follow the order of TRequest's fields, so a field added in the middle there must
    // be added here too; false is bChallenged. A time-out of 0 or less means the client's own.
    send({service, action, body, bSigned, nTimeoutMs > 0 ? nTimeoutMs : m_nTimeoutMs, false, std::move(fnSent)},
        [answer, what, service](Result<TXmlNode> r) {
            if (!r.ok())
                qCInfo(lcOnvif).noquote() << what << service.toString(QUrl::RemoveUserInfo) << "failed:" << r.error();
            answer(std::move(r));
        });
}

void TOnvifClient::send(const TRequest& req, const Answer& answer)
{
    // With no user set, a request meant to be signed goes out unsigned, which is enough for a
    // camera that asks for no login.
    const bool bLogin = req.bSigned && !m_sUser.isEmpty();
    // The only host that gets the user's password, in any form, is the device's own.
    if (bLogin && !onvif::sameHost(req.service.host(), m_cDevice.host())) {
        // Nothing will be sent, but a caller waiting for fnSent must still be told. On this path
        // the answer comes before send returns, not later from the event loop.
        if (req.fnSent)
            req.fnSent();
        return answer(Failure{onvif::MsgNotOnDevice(req.service.toString(QUrl::RemoveUserInfo))});
    }
    QNetworkRequest request(req.service);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
        QByteArray("application/soap+xml; charset=utf-8; action=\"" + req.action + "\""));
    // A redirect is not followed: the body may hold the login header, which would otherwise travel
    // to whatever address the answer names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Once a challenge is known, its answer goes along at once and saves the refused first round.
    // The method and path are part of the hash, so they have to match the request.
    if (bLogin && m_oDigest)
        request.setRawHeader("Authorization",
            m_oDigest->authorization("POST", req.service.path(QUrl::FullyEncoded).toUtf8(), m_sUser, m_sPassword));
    // The time stamp is in the camera's time: at 12:00:00 local with an offset of -3600000 ms it
    // says 11:00:00. Until readClock has succeeded the offset is 0, and a camera whose clock is
    // far off may refuse the login.
    const QByteArray header = bLogin
        ? onvif::securityHeader(m_sUser, m_sPassword, QDateTime::currentDateTimeUtc().addMSecs(m_nClockOffsetMs))
        : QByteArray();
    QNetworkReply* reply = m_pNetwork->post(request, onvif::envelope(header, req.body));
    // The client's requests end with it, also where the network is shared.
    reply->setParent(this);
    // The answer is held whole in memory: a device that sends more than any answer needs is cut off.
    reply->setReadBufferSize(onvif::kMaxAnswerBytes + 1);
    // An announced length over the limit ends the request before the body is read. A missing
    // header reads as 0 and passes, which leaves the case to the count below.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > onvif::kMaxAnswerBytes)
            abortAsTooLarge(reply);
    });
    // Catches a body longer than announced, or one with no announced length. The read buffer is
    // one byte larger than the limit, so the count can pass the limit instead of stopping right on
    // it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 nReceived, qint64) {
        if (nReceived > onvif::kMaxAnswerBytes)
            abortAsTooLarge(reply);
    });
    if (req.fnSent) {
        // Both connections below copy the lambda, so the function sits behind a shared pointer. It
        // is emptied before it runs, and the second signal then finds nothing to call.
        auto fnOnce = std::make_shared<std::function<void()>>(req.fnSent);
        const auto fnSentOnce = [fnOnce] {
            if (std::function<void()> fn = std::exchange(*fnOnce, {}))
                fn();
        };
        // Progress can be reported with a total of 0 or -1; without the first test, 0 of 0 would
        // already count as sent.
        connect(reply, &QNetworkReply::uploadProgress, reply, [fnSentOnce](qint64 nSent, qint64 nTotal) {
            if (nTotal > 0 && nSent >= nTotal)
                fnSentOnce();
        });
        // Covers a request that fails before it is written out. It is connected before the handler
        // that calls finishReply, so fnSent runs before the answer.
        connect(reply, &QNetworkReply::finished, reply, fnSentOnce);
    }
    // The time covers the whole exchange, not a pause between bytes. A request repeated after a
    // challenge gets a new timer, so with 5000 ms such a call can take almost 10 seconds.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    timer->start(req.nTimeoutMs);
    // With the client as context, no answer is delivered after it is gone. The request is captured
    // by value because a challenge may need it again, and the reply is deleted later because this
    // runs inside its own signal.
    connect(reply, &QNetworkReply::finished, this, [this, reply, req, answer] {
        reply->deleteLater();
        finishReply(reply, req, answer);
    });
}

// True means the answer has been given or will come from the repeated request, so finishReply must
// not answer as well.
bool TOnvifClient::answerChallenge(QNetworkReply* reply, const TRequest& request, const Answer& answer)
{
    const QByteArray challenge = reply->rawHeader("WWW-Authenticate");
    // bChallenged allows one repeat. A second refusal means the user or password is wrong, and
    // without this test the two sides would go round for ever.
    if (m_sUser.isEmpty() || !request.bSigned || request.bChallenged)
        return false;
    std::optional<THttpDigest> digest = THttpDigest::fromChallenge(challenge);
    if (!digest) {
        // When no Digest challenge can be used, a camera asking for Basic gets its own error text.
        // Any other challenge returns false and ends as access denied.
        const bool bBasic = THttpDigest::asksForBasic(challenge);
        if (bBasic)
            answer(Failure{onvif::MsgBasicRefused()});
        return bBasic;
    }
    // Kept for later requests too, which send then signs without waiting for a refusal.
    m_oDigest = std::move(digest);
    TRequest again = request;
    again.bChallenged = true;
    again.fnSent = {}; // told by the first request already
    send(again, answer);
    return true;
}

void TOnvifClient::finishReply(QNetworkReply* reply, const TRequest& request, const Answer& answer)
{
    // The marks come first, because an aborted reply also has a network error and may already have
    // a status such as 200, which would lead to the wrong message.
    if (reply->property(kTooLarge).toBool())
        return answer(Failure{onvif::MsgAnswerTooLarge()});
    if (reply->property(kTimedOut).toBool())
        return answer(Failure{onvif::MsgNoAnswer()});
    // The attribute is missing when no HTTP answer came, and then reads as 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::AuthenticationRequiredError || status == 401) {
        if (answerChallenge(reply, request, answer))
            return;
        return answer(Failure{onvif::MsgAccessDenied()});
    }
    const QByteArray data = reply->readAll();
    // Just a missing status counts as not reached. Statuses such as 400 or 500 go on to the
    // parser, since SOAP faults arrive with them and their text says more than the number.
    if (status == 0)
        return answer(Failure{onvif::MsgNotReached(reply->errorString())});
    // An empty body gives the same message as a time-out, so readClockAt goes on to the next
    // address after it.
    if (data.trimmed().isEmpty())
        return answer(Failure{onvif::MsgNoAnswer()});
    Result<TXmlNode> parsed = onvif::parse(data);
    if (!parsed.ok())
        return answer(std::move(parsed));
    // A login can also be refused by a SOAP fault without status 401. It is tested before the
    // general fault, because getServices and login compare with exactly this message.
    if (onvif::isAuthFault(parsed.value()))
        return answer(Failure{onvif::MsgAccessDenied()});
    if (const QString fault = onvif::faultReason(parsed.value()); !fault.isEmpty())
        return answer(Failure{fault});
    // Well-formed XML need not be SOAP. Past this point the operations can count on a Body and on
    // no recognised fault.
    if (!parsed.value().find(QStringLiteral("Body")))
        return answer(Failure{onvif::MsgBadAnswer()});
    answer(std::move(parsed));
}

QUrl TOnvifClient::mediaAddress() const
{
    // The newer service wins, by the same test that getProfiles and getStreamUri use to choose the
    // request's namespace. If the tests differed, one service would get the other's request.
    if (!m_cServices.media2.isEmpty())
        return m_cServices.media2;
    return m_cServices.media.isEmpty() ? m_cDevice : m_cServices.media;
}

QUrl TOnvifClient::ptzAddress() const
{
    // An empty PTZ address does not hold a command back; it goes to the device address.
    return m_cServices.ptz.isEmpty() ? m_cDevice : m_cServices.ptz;
}

QUrl TOnvifClient::serviceAddress(const QString& sText)
{
    // No address and a refused address both return empty, so callers fall back in the same way;
    // the refused one is also put in leftOut().
    if (sText.trimmed().isEmpty())
        return {};
    const QUrl url(sText.trimmed());
    if (onvif::isServiceAddress(url, m_cDevice.host()))
        return url;
    leaveOut(url.toString(QUrl::RemoveUserInfo));
    return {};
}

void TOnvifClient::readClock(Done<qint64> done)
{
    readClockAt(0, std::move(done));
}

void TOnvifClient::readClockAt(int nIndex, Done<qint64> done)
{
    const QUrl device = m_yCandidates.value(nIndex);
    // Unsigned, because signing needs the very offset this answer brings. With three candidates
    // and the first two silent, indexes 0, 1 and 2 are tried, and each silent one costs up to a
    // full time-out.
    call(device, kDeviceNs + "GetSystemDateAndTime", "<tds:GetSystemDateAndTime/>", false,
        [this, nIndex, device, done](Result<TXmlNode> r) {
            // An address that does not answer may be one of several the device has: the next is tried.
            if (!r.ok() && failedToReach(r.error()) && nIndex + 1 < m_yCandidates.size())
                return readClockAt(nIndex + 1, done);
            // A fault or an unreadable answer ends the search even when candidates remain, and
            // m_cDevice stays as it was.
            if (!r.ok())
                return done(Failure{r.error()});
            // Set before the time is checked: the address has answered, even if its clock turns
            // out to be unusable.
            m_cDevice = device;
            const TXmlNode* utc = r.value().find(QStringLiteral("UTCDateTime"));
            if (!utc)
                return done(Failure{onvif::MsgBadAnswer()});
            const QDate date(utc->textOf(QStringLiteral("Year")).toInt(), utc->textOf(QStringLiteral("Month")).toInt(),
                utc->textOf(QStringLiteral("Day")).toInt());
            const QTime time(utc->textOf(QStringLiteral("Hour")).toInt(), utc->textOf(QStringLiteral("Minute")).toInt(),
                utc->textOf(QStringLiteral("Second")).toInt());
            // Text that is no number reads as 0, and month or day 0 makes the date invalid.
            if (!date.isValid() || !time.isValid())
                return done(Failure{onvif::MsgBadAnswer()});
            // Camera minus local: a camera at 12:00:10 while it is 12:00:00 here gives 10000. The
            // camera sends whole seconds and the answer takes time to travel, so the value is
            // approximate.
            m_nClockOffsetMs = QDateTime::currentDateTimeUtc().msecsTo(QDateTime(date, time, QTimeZone::utc()));
            done(m_nClockOffsetMs);
        });
}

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

void TOnvifClient::readServices(const TXmlNode& answer)
{
    std::vector<const TXmlNode*> services;
    answer.findAll(QStringLiteral("Service"), services);
    // Cleared first, so that a service missing from this answer does not keep its address from an
    // earlier one.
    m_cServices = {};
    for (const TXmlNode* service : services) {
        const QString ns = service->textOf(QStringLiteral("Namespace"));
        const QString address = service->textOf(QStringLiteral("XAddr"));
        if (ns == QLatin1String("http://www.onvif.org/ver10/media/wsdl"))
            m_cServices.media = serviceAddress(address);
        else if (ns == QLatin1String("http://www.onvif.org/ver20/media/wsdl"))
            m_cServices.media2 = serviceAddress(address);
        else if (ns == QLatin1String("http://www.onvif.org/ver20/ptz/wsdl"))
            m_cServices.ptz = serviceAddress(address);
    }
}

void TOnvifClient::readCapabilities(const TXmlNode& answer)
{
    const TXmlNode* media = answer.find(QStringLiteral("Media"));
    const TXmlNode* ptz = answer.find(QStringLiteral("PTZ"));
    // media2 stays empty on this path, which sends getProfiles and getStreamUri to the older
    // service.
    m_cServices = {};
    m_cServices.media = media ? serviceAddress(media->textOf(QStringLiteral("XAddr"))) : QUrl();
    m_cServices.ptz = ptz ? serviceAddress(ptz->textOf(QStringLiteral("XAddr"))) : QUrl();
}

void TOnvifClient::getServices(Done<TOnvifServices> done)
{
    call(m_cDevice, kDeviceNs + "GetServices",
        "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>", true,
        [this, done](Result<TXmlNode> r) {
            // A list without a known service is still a success; the empty fields lead to the
            // fallback addresses.
            if (r.ok()) {
                readServices(r.value());
                return done(m_cServices);
            }
            // After a refused login or a silent device a second request would fare no better and
            // could cost another time-out. Other failures, such as a fault for an unknown
            // operation, lead to the older request.
            if (r.error() == onvif::MsgAccessDenied() || failedToReach(r.error()))
                return done(Failure{r.error()});
            // Older devices know only the capability list.
            call(m_cDevice, kDeviceNs + "GetCapabilities",
                "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>", true,
                [this, done](Result<TXmlNode> c) {
                    if (!c.ok())
                        return done(Failure{c.error()});
                    readCapabilities(c.value());
                    done(m_cServices);
                });
        });
}

void TOnvifClient::getProfiles(Done<QList<TOnvifProfile>> done)
{
    const bool bMedia2 = !m_cServices.media2.isEmpty();
    const QByteArray action = bMedia2 ? kMedia2Ns + "GetProfiles" : kMediaNs + "GetProfiles";
    const QByteArray body =
        bMedia2 ? "<tr2:GetProfiles><tr2:Type>All</tr2:Type></tr2:GetProfiles>" : "<trt:GetProfiles/>";
    call(mediaAddress(), action, body, true, [done](Result<TXmlNode> r) {
        if (!r.ok())
            return done(Failure{r.error()});
        std::vector<const TXmlNode*> nodes;
        r.value().findAll(QStringLiteral("Profiles"), nodes);
        QList<TOnvifProfile> profiles;
        for (const TXmlNode* node : nodes) {
            TOnvifProfile profile;
            profile.token = node->attributes.value(QStringLiteral("token"));
            profile.name = node->textOf(QStringLiteral("Name"));
            // The older service's VideoEncoderConfiguration, the newer one's Configurations/VideoEncoder.
            const TXmlNode* encoder = node->find(QStringLiteral("VideoEncoderConfiguration"));
            if (!encoder)
                encoder = node->find(QStringLiteral("VideoEncoder"));
            if (encoder) {
                profile.encoding = encoder->textOf(QStringLiteral("Encoding"));
                // The encoding can be an element or an attribute of the encoder, so the attribute
                // is read when the element gives nothing.
                if (profile.encoding.isEmpty())
                    profile.encoding = encoder->attributes.value(QStringLiteral("Encoding"));
                profile.width = side(encoder->textOf(QStringLiteral("Width")));
                profile.height = side(encoder->textOf(QStringLiteral("Height")));
            }
            // The two services name it differently. A bare PTZ counts just inside Configurations,
            // not elsewhere in the profile.
            const TXmlNode* configurations = node->find(QStringLiteral("Configurations"));
            profile.hasPtz = node->find(QStringLiteral("PTZConfiguration")) != nullptr ||
                (configurations && configurations->find(QStringLiteral("PTZ")) != nullptr);
            // Without a token no stream can be asked for. The list may end up empty, which is a
            // success here and a failure in readStreams.
            if (!profile.token.isEmpty())
                profiles.append(profile);
        }
        done(profiles);
    });
}

void TOnvifClient::getStreamUri(const QString& sProfileToken, Done<QString> done)
{
    // The token is the device's own text and may hold characters such as an ampersand, which would
    // break the request's XML.
    const QByteArray token = onvif::escaped(sProfileToken);
    const bool bMedia2 = !m_cServices.media2.isEmpty();
    const QByteArray body = bMedia2 ? "<tr2:GetStreamUri><tr2:Protocol>RTSP</tr2:Protocol><tr2:ProfileToken>" + token +
            "</tr2:ProfileToken></tr2:GetStreamUri>"
                                    : "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
                                      "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
                                      "<trt:ProfileToken>" +
            token + "</trt:ProfileToken></trt:GetStreamUri>";
    call(mediaAddress(), (bMedia2 ? kMedia2Ns : kMediaNs) + "GetStreamUri", body, true, [done](Result<TXmlNode> r) {
        if (!r.ok())
            return done(Failure{r.error()});
        const QString uri = r.value().textOf(QStringLiteral("Uri"));
        if (uri.isEmpty())
            return done(Failure{onvif::MsgBadAnswer()});
        // Passed on as the device wrote it; the test against the device's host is made by
        // streamsOnDevice, at the end of readStreams.
        done(uri);
    });
}

void TOnvifClient::continuousMove(const QString& sProfileToken, double pan, double tilt, double zoom, Done<void> done)
{
    // The request names no duration, so a caller has to follow it with stop. Success means the
    // camera took the command.
    call(ptzAddress(), kPtzNs + "ContinuousMove",
        "<tptz:ContinuousMove><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:Velocity><tt:PanTilt x=\"" + number(pan) + "\" y=\"" + number(tilt) +
            "\"/><tt:Zoom x=\"" + number(zoom) + "\"/></tptz:Velocity></tptz:ContinuousMove>",
        true, [done](Result<TXmlNode> r) { done(asVoid(r)); });
}

void TOnvifClient::stop(const QString& sProfileToken, Done<void> done, int nTimeoutMs, std::function<void()> fnSent)
{
    // Ends pan, tilt and zoom together, whichever is moving. fnSent lets a caller go on once the
    // request is out, without waiting for the answer.
    call(
        ptzAddress(), kPtzNs + "Stop",
        "<tptz:Stop><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>",
        true, [done](Result<TXmlNode> r) { done(asVoid(r)); }, nTimeoutMs, std::move(fnSent));
}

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
    // Success says the command was accepted, not that the camera has reached the position.
    call(ptzAddress(), kPtzNs + "GotoPreset",
        "<tptz:GotoPreset><tptz:ProfileToken>" + onvif::escaped(sProfileToken) +
            "</tptz:ProfileToken><tptz:PresetToken>" + onvif::escaped(sPresetToken) +
            "</tptz:PresetToken></tptz:GotoPreset>",
        true, [done](Result<TXmlNode> r) { done(asVoid(r)); });
}

void TOnvifClient::login(Done<TOnvifDeviceInfo> done)
{
    // The clock comes first because the two requests after it are signed with its offset; if it
    // cannot be read, login ends here.
    readClock([this, done](Result<qint64> clock) {
        if (!clock.ok())
            return done(Failure{clock.error()});
        getDeviceInformation([this, done](Result<TOnvifDeviceInfo> info) {
            if (!info.ok())
                return done(info);
            // Other failures leave m_cServices as it was, empty on a first login, so mediaAddress
            // falls back to the device address.
            getServices([done, info](Result<TOnvifServices> services) {
                // A device without a capability list still serves media at its device address.
                if (!services.ok() && services.error() == onvif::MsgAccessDenied())
                    return done(Failure{services.error()});
                done(info);
            });
        });
    });
}

void TOnvifClient::readStreams(Done<QList<TOnvifProfile>> done)
{
    getProfiles([this, done](Result<QList<TOnvifProfile>> profiles) {
        if (!profiles.ok())
            return done(profiles);
        if (profiles.value().isEmpty())
            return done(Failure{onvif::MsgBadAnswer()});
        QList<TOnvifProfile> sorted = profiles.value();
        // 1920 x 1080 is 2073600 pixels and goes before 640 x 480 with 307200; unknown sizes come
        // last. Equal sizes keep the device's order.
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const TOnvifProfile& a, const TOnvifProfile& b) { return pixels(a) > pixels(b); });
        streamsFrom(sorted, 0, done);
    });
}

void TOnvifClient::streamsFrom(QList<TOnvifProfile> profiles, int nIndex, Done<QList<TOnvifProfile>> done)
{
    // Stream addresses are fetched one at a time, with the list handed from step to step. The host
    // test waits until the last one is in, so the failure text can name all the addresses left
    // out.
    if (nIndex >= profiles.size()) {
        const QList<TOnvifProfile> onDevice = streamsOnDevice(profiles);
        if (onDevice.isEmpty())
            return done(Failure{onvif::MsgNoStreamOnDevice(m_yLeftOut)});
        return done(onDevice);
    }
    const QString token = profiles[nIndex].token;
    getStreamUri(token, [this, profiles, nIndex, done](Result<QString> uri) mutable {
        // One failed address ends the whole reading; no partial list is given.
        if (!uri.ok())
            return done(Failure{uri.error()});
        profiles[nIndex].streamUri = uri.value();
        streamsFrom(profiles, nIndex + 1, done);
    });
}

QList<TOnvifProfile> TOnvifClient::streamsOnDevice(const QList<TOnvifProfile>& profiles)
{
    QList<TOnvifProfile> kept;
    for (const TOnvifProfile& profile : profiles) {
        // Text that is no valid URL is listed as it came, cut to 200 characters, because its
        // length is up to the device.
        const QUrl stream(profile.streamUri);
        if (onvif::isStreamAddress(stream, m_cDevice.host()))
            kept.append(profile);
        else
            leaveOut(stream.isValid() ? stream.toString(QUrl::RemoveUserInfo) : profile.streamUri.left(200));
    }
    return kept;
}

} // namespace zelto
