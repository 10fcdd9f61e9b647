#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QUdpSocket;

namespace zelto {

// One device's answer to a probe.
struct TOnvifProbeMatch {
    QString endpoint;    // the device's own identity (urn:uuid:…), the same on every answer
    QList<QUrl> xaddrs;  // its device service addresses: http or https on the host that answered
    QStringList leftOut; // the addresses it gave that are not (another host, another scheme)
    QString name;        // from the onvif://www.onvif.org/name/ scope, "" when it has none
    QString hardware;    // from the …/hardware/ scope
    QHostAddress from;

    // The device service address to talk to first ("" when the device gave none on itself).
    QUrl deviceAddress() const { return xaddrs.value(0); }
};

// WS-Discovery on the local network: a Probe sent to 239.255.255.250:3702 on every IPv4 interface that
// is up and not loopback (and on loopback when it can carry multicast), repeated within the first
// seconds because UDP may drop one; each device is reported once, as its first answer arrives, up to
// kMaxDevices: the devices beyond are only counted (notListed()).
class TOnvifDiscovery : public QObject {
    Q_OBJECT
public:
    static constexpr int kRepeats = 3;
    static constexpr int kRepeatIntervalMs = 1000;
    static constexpr int kSearchMs = 5000;
    static constexpr int kMaxDevices = 256;

    explicit TOnvifDiscovery(QObject* parent = nullptr);
    ~TOnvifDiscovery() override;

    // Starts a new search; what an earlier one found is forgotten. False when no interface could send
    // (reason in lastError()).
    bool start();
    void stop();
    bool isRunning() const { return m_cEnd.isActive(); }
    int interfaceCount() const { return int(m_ySockets.size()); }
    QString lastError() const { return m_sError; }
    // The devices that answered beyond kMaxDevices.
    int notListed() const { return m_nNotListed; }

    static QByteArray probeMessage(const QString& sMessageId);
    // The matches of one answer; none when it is no ProbeMatches or answers another probe.
    // from: the address the answer came from, the one host its device addresses may name.
    static QList<TOnvifProbeMatch> parseProbeMatches(
        const QByteArray& datagram, const QString& sMessageId, const QHostAddress& from);

signals:
    void deviceFound(const zelto::TOnvifProbeMatch& match);
    // The search time is over; found says how many devices were listed.
    void finished(int found);

private:
    void sendProbes();
    void readAnswers(QUdpSocket* socket);

    QList<QUdpSocket*> m_ySockets;
    QTimer m_cRepeat;
    QTimer m_cEnd;
    int m_nSent = 0;
    QString m_sMessageId;
    QSet<QString> m_ySeen;
    int m_nListed = 0;
    int m_nNotListed = 0;
    QString m_sError;
};

} // namespace zelto
