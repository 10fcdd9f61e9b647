#pragma once

#include "settings/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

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
    QUrl ptz; // empty for a camera that cannot move
};

struct TOnvifProfile {
    QString token;
    QString name;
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
// an HTTP Digest challenge with the same user and password when the camera asks for one.
class TOnvifClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 5000;
    template <class T> using Done = std::function<void(Result<T>)>;

    explicit TOnvifClient(const QUrl& deviceAddress, QObject* parent = nullptr);
    ~TOnvifClient() override;

    QUrl deviceAddress() const { return m_cDevice; }
    // New credentials also forget what the camera was told before (a retry after a refused login).
    void setCredentials(const QString& sUser, const QString& sPassword);
    void setTimeout(int nMs) { m_nTimeoutMs = nMs; }
    // Camera time minus local time, as read by readClock.
    qint64 clockOffsetMs() const { return m_nClockOffsetMs; }
    const TOnvifServices& services() const { return m_cServices; }

    // GetSystemDateAndTime, without login.
    void readClock(Done<qint64> done);
    void getDeviceInformation(Done<TOnvifDeviceInfo> done);
    // GetCapabilities, or GetServices for a device that knows only that.
    void getServices(Done<TOnvifServices> done);
    void getProfiles(Done<QList<TOnvifProfile>> done);
    void getStreamUri(const QString& sProfileToken, Done<QString> done);
    void continuousMove(const QString& sProfileToken, double pan, double tilt, double zoom, Done<void> done);
    void stop(const QString& sProfileToken, Done<void> done);
    void getPresets(const QString& sProfileToken, Done<QList<TOnvifPreset>> done);
    void gotoPreset(const QString& sProfileToken, const QString& sPresetToken, Done<void> done);

    // The clock, the service addresses and the device information: what a list of found cameras shows.
    void login(Done<TOnvifDeviceInfo> done);
    // Every profile with its RTSP address, largest picture first.
    void readStreams(Done<QList<TOnvifProfile>> done);

private:
    using Answer = std::function<void(Result<TXmlNode>)>;
    void call(const QUrl& service, const QByteArray& action, const QByteArray& body, bool bSigned, Answer answer);
    void finishReply(QNetworkReply* reply, bool bTimedOut, const Answer& answer);
    void streamsFrom(QList<TOnvifProfile> profiles, int nIndex, Done<QList<TOnvifProfile>> done);
    QUrl mediaAddress() const;
    QUrl ptzAddress() const;

    QUrl m_cDevice;
    QString m_sUser;
    QString m_sPassword;
    qint64 m_nClockOffsetMs = 0;
    int m_nTimeoutMs = kTimeoutMs;
    TOnvifServices m_cServices;
    QNetworkAccessManager* m_pNetwork = nullptr;
};

} // namespace zelto
