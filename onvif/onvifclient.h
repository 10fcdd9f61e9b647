#pragma once

#include "onvif/httpdigest.h"
#include "settings/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zelto {

struct TXmlNode;

struct TOnvifDeviceInfo {
    QString manufacturer;
    QString model;
    QString firmware;
    QString serial;
};

struct TOnvifServices {
    QUrl media;
    QUrl media2; // the newer media service, which also lists H.265 profiles; empty when the device has none
    QUrl ptz;    // empty for a camera that cannot move
};

struct TOnvifProfile {
    QString token;
    QString name;
    QString encoding; // H264, H265, JPEG, … as the device names it
    int width = 0;
    int height = 0;
    bool hasPtz = false;
    QString streamUri; // filled by readStreams
};

struct TOnvifPreset {
    QString token;
    QString name;
};

// One ONVIF device, reached at its device service address. Every call is asynchronous and ends in
// its callback exactly once, with the answer or a text that says why there is none; a call that
// gets no answer within the time-out ends as failed. Nothing here logs or shows a password.
// Logging in signs each request with a WS-UsernameToken against the camera's own clock and answers
// an HTTP Digest challenge with the same user and password when the camera asks for one; HTTP Basic
// is never answered. Credentials go only to the device's own host (see onvifaddress.h): service and
// stream addresses the device names elsewhere are left out and listed in leftOut().
class TOnvifClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;
    template <class T> using Done = std::function<void(Result<T>)>;

    // network: shared by many devices (one thread and one connection cache for all), not owned;
    // without one the client has its own.
    explicit TOnvifClient(
        const QUrl& deviceAddress, QObject* parent = nullptr, QNetworkAccessManager* network = nullptr);
    ~TOnvifClient() override;

    // The device service address that answered (after readClock), else the first one given.
    QUrl deviceAddress() const { return m_cDevice; }
    // Further device service addresses, as a probe answer lists them, tried in turn until one answers;
    // those on another host than the first are left out.
    void setDeviceAddresses(const QList<QUrl>& yAddresses);
    // New credentials also forget what the camera was told before (a retry after a refused login).
    void setCredentials(const QString& sUser, const QString& sPassword);
    void setTimeout(int nMs) { m_nTimeoutMs = nMs; }
    // Camera time minus local time, as read by readClock.
    qint64 clockOffsetMs() const { return m_nClockOffsetMs; }
    const TOnvifServices& services() const { return m_cServices; }
    // The addresses the device gave that were not used, because they are not on the device itself or
    // not of the kind asked for.
    QStringList leftOut() const { return m_yLeftOut; }

    // GetSystemDateAndTime, without login, at each device service address in turn until one answers.
    void readClock(Done<qint64> done);
    void getDeviceInformation(Done<TOnvifDeviceInfo> done);
    // GetServices, or GetCapabilities for a device that knows only that.
    void getServices(Done<TOnvifServices> done);
    // Through the newer media service where the device has it, else the older one.
    void getProfiles(Done<QList<TOnvifProfile>> done);
    void getStreamUri(const QString& sProfileToken, Done<QString> done);
    void continuousMove(const QString& sProfileToken, double pan, double tilt, double zoom, Done<void> done);
    // nTimeoutMs: how long to wait for the answer, 0 for the client's time-out; fnSent runs once the
    // request has been written out (or could not be).
    void stop(const QString& sProfileToken, Done<void> done, int nTimeoutMs = 0, std::function<void()> fnSent = {});
    void getPresets(const QString& sProfileToken, Done<QList<TOnvifPreset>> done);
    void gotoPreset(const QString& sProfileToken, const QString& sPresetToken, Done<void> done);

    // The clock, the service addresses and the device information: what a list of found cameras shows.
    void login(Done<TOnvifDeviceInfo> done);
    // Every profile with its RTSP address on the device, largest picture first.
    void readStreams(Done<QList<TOnvifProfile>> done);

private:
    using Answer = std::function<void(Result<TXmlNode>)>;
    struct TRequest {
        QUrl service;
        QByteArray action;
        QByteArray body;
        bool bSigned = false;
        int nTimeoutMs = 0;
        bool bChallenged = false; // sent again after a Digest challenge
        std::function<void()> fnSent;
    };
    void call(const QUrl& service, const QByteArray& action, const QByteArray& body, bool bSigned, Answer answer,
        int nTimeoutMs = 0, std::function<void()> fnSent = {});
    void send(const TRequest& request, const Answer& answer);
    void finishReply(QNetworkReply* reply, const TRequest& request, const Answer& answer);
    bool answerChallenge(QNetworkReply* reply, const TRequest& request, const Answer& answer);
    void readClockAt(int nIndex, Done<qint64> done);
    void readServices(const TXmlNode& answer);
    void readCapabilities(const TXmlNode& answer);
    QUrl serviceAddress(const QString& sText);
    void leaveOut(const QString& sAddress);
    void streamsFrom(QList<TOnvifProfile> profiles, int nIndex, Done<QList<TOnvifProfile>> done);
    QList<TOnvifProfile> streamsOnDevice(const QList<TOnvifProfile>& profiles);
    QUrl mediaAddress() const;
    QUrl ptzAddress() const;

    QUrl m_cDevice;
    QList<QUrl> m_yCandidates;
    QString m_sUser;
    QString m_sPassword;
    qint64 m_nClockOffsetMs = 0;
    int m_nTimeoutMs = kTimeoutMs;
    TOnvifServices m_cServices;
    QStringList m_yLeftOut;
    std::optional<THttpDigest> m_oDigest;
    QNetworkAccessManager* m_pNetwork = nullptr;
};

} // namespace zelto
