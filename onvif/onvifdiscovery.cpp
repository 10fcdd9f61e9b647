/*
 * Searches the local network for cameras by multicasting a WS-Discovery probe and announcing the
 * devices that answer. start opens a socket per usable interface, sends the first probe and starts
 * two timers: one repeats the probe, the other ends the search and reports how many devices were
 * listed. Answers run through readAnswers, which has them parsed, drops repeats by means of
 * m_ySeen and keeps to the limits. The counts and the error text are reset by start and not by
 * stop, so they outlast the search.
 */
#include "onvif/onvifdiscovery.h"

#include "onvif/onvifaddress.h"
#include "onvif/onvifxml.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUdpSocket>

namespace zelto {

namespace {

// The IPv4 group and UDP port that WS-Discovery sets for probes.
const QHostAddress kGroup(QStringLiteral("239.255.255.250"));
constexpr quint16 kPort = 3702;
// How many devices are told apart (listed or counted); answers beyond are dropped uncounted.
constexpr int kMaxSeen = 16 * TOnvifDiscovery::kMaxDevices;

QString scopeValue(const QStringList& scopes, const QString& sKind)
{
    // The slash after the kind keeps "name" from matching a longer word that begins with it. A
    // scope ending in name/Front%20Door gives "Front Door"; the first match wins.
    const QString prefix = QStringLiteral("onvif://www.onvif.org/") + sKind + QLatin1Char('/');
    for (const QString& scope : scopes) {
        if (!scope.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // A name becomes a catalogue row's: no line breaks, nulls or direction overrides in it.
        QString value = QUrl::fromPercentEncoding(scope.mid(prefix.size()).toUtf8());
        // Done after decoding, because %0A becomes a line break only then.
        value.removeIf(
            [](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
        // The sender decides how long the name is, so it is cut.
        return value.left(256);
    }
    return {};
}

} // namespace

TOnvifDiscovery::TOnvifDiscovery(QObject* parent) : QObject(parent)
{
    m_cRepeat.setInterval(kRepeatIntervalMs);
    connect(&m_cRepeat, &QTimer::timeout, this, &TOnvifDiscovery::sendProbes);
    m_cEnd.setSingleShot(true);
    m_cEnd.setInterval(kSearchMs);
    // The search is closed before finished is emitted, so a receiver may start a new one. Calling
    // stop directly does not emit it.
    connect(&m_cEnd, &QTimer::timeout, this, [this] {
        stop();
        emit finished(m_nListed);
    });
}

TOnvifDiscovery::~TOnvifDiscovery()
{
    stop();
}

bool TOnvifDiscovery::start()
{
    // A search still running is dropped, so two never share the sockets and counts.
    stop();
    m_ySeen.clear();
    m_nListed = 0;
    m_nNotListed = 0;
    m_sError.clear();
    m_nSent = 0;
    // New for each search, so parseProbeMatches can turn away late answers that name an earlier
    // one.
    m_sMessageId = onvif::newMessageId();
    QStringList failures;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanMulticast))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // Answers come back to the address the probe left from, on this interface only.
            auto* socket = new QUdpSocket(this);
            // When an address cannot be bound, the interface's next one is tried. Failures are
            // reported just when no socket at all could be opened.
            if (!socket->bind(address, 0)) {
                failures << iface.name() + QStringLiteral(": ") + socket->errorString();
                delete socket;
                continue;
            }
            // Otherwise the system picks the way out, and on a computer with several networks the
            // probes could all leave through one.
            socket->setMulticastInterface(iface);
            // Room for the answers of a crowded network, which all come within a second.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024 * 1024);
            // One hop: routers do not pass the probe on.
            socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readAnswers(socket); });
            m_ySockets.append(socket);
            // One bound address is enough; a second socket here would bring the same cameras
            // again.
            break;
        }
    }
    if (m_ySockets.isEmpty()) {
        m_sError = failures.isEmpty() ? QCoreApplication::translate("Onvif", "Няма мрежа, в която да се търсят камери")
                                      : failures.join(QLatin1String("; "));
        qCWarning(lcOnvif).noquote() << "discovery cannot start:" << m_sError;
        return false;
    }
    qCInfo(lcOnvif) << "discovery on" << m_ySockets.size() << "interface(s)";
    // Sent directly, because the timer first fires after a full interval.
    sendProbes();
    m_cRepeat.start();
    m_cEnd.start();
    return true;
}

void TOnvifDiscovery::stop()
{
    m_cRepeat.stop();
    m_cEnd.stop();
    qDeleteAll(m_ySockets);
    m_ySockets.clear();
}

void TOnvifDiscovery::sendProbes()
{
    // The first probe counts too: with kRepeats at 3, the timer fires twice and then stops.
    if (++m_nSent >= kRepeats)
        m_cRepeat.stop();
    // Datagrams can get lost, hence the repeats. They carry the same id, so an answer to any of
    // them fits. A failure on one interface does not keep the others from sending.
    const QByteArray probe = probeMessage(m_sMessageId);
    for (QUdpSocket* socket : std::as_const(m_ySockets)) {
        if (socket->writeDatagram(probe, kGroup, kPort) < 0)
            qCWarning(lcOnvif).noquote() << "probe not sent:" << socket->errorString();
    }
}

void TOnvifDiscovery::readAnswers(QUdpSocket* socket)
{
    // Several datagrams can wait behind one readyRead, so they are read until none is left.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        for (const TOnvifProbeMatch& match :
            parseProbeMatches(datagram.data(), m_sMessageId, datagram.senderAddress())) {
            // A camera answers repeated probes and may be reached through two interfaces; its
            // endpoint, or else the sender's address, makes it one device.
            const QString key = match.endpoint.isEmpty() ? match.from.toString() : match.endpoint;
            // A device whose addresses were all left out is still listed. One that names none is
            // dropped before it is remembered, so a later, fuller answer still counts.
            if ((match.xaddrs.isEmpty() && match.leftOut.isEmpty()) || m_ySeen.contains(key) ||
                m_ySeen.size() >= kMaxSeen)
                continue;
            m_ySeen.insert(key);
            // m_ySeen ends at 16 times kMaxDevices, so at most 15 times kMaxDevices are counted as
            // not listed.
            if (m_nListed >= kMaxDevices) {
                ++m_nNotListed;
                continue;
            }
            ++m_nListed;
            qCInfo(lcOnvif).noquote() << "found" << match.deviceAddress().toString() << match.name;
            emit deviceFound(match);
        }
    }
}

QByteArray TOnvifDiscovery::probeMessage(const QString& sMessageId)
{
    // The probe asks for one device type, so other equipment that speaks WS-Discovery has no
    // reason to answer.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<s:Header>"
           "<a:Action s:mustUnderstand=\"1\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"
           "<a:MessageID>" +
        sMessageId.toUtf8() +
        "</a:MessageID>"
        "<a:ReplyTo><a:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:Address></a:ReplyTo>"
        "<a:To s:mustUnderstand=\"1\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
        "</s:Header>"
        "<s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></s:Body>"
        "</s:Envelope>";
}

QList<TOnvifProbeMatch> TOnvifDiscovery::parseProbeMatches(
    const QByteArray& datagram, const QString& sMessageId, const QHostAddress& from)
{
    QList<TOnvifProbeMatch> matches;
    const Result<TXmlNode> parsed = onvif::parse(datagram);
    // Whatever else arrives at the port and is not XML gives an empty list, not an error.
    if (!parsed.ok())
        return matches;
    const TXmlNode& root = parsed.value();
    const QString relatesTo = root.textOf(QStringLiteral("RelatesTo"));
    // An answer that names no probe is accepted; one that names a different probe is not. An empty
    // sMessageId turns the test off.
    if (!relatesTo.isEmpty() && !sMessageId.isEmpty() && relatesTo != sMessageId)
        return matches;
    std::vector<const TXmlNode*> nodes;
    root.findAll(QStringLiteral("ProbeMatch"), nodes);
    for (const TXmlNode* node : nodes) {
        TOnvifProbeMatch match;
        match.from = from;
        match.endpoint = node->textOf(QStringLiteral("Address"));
        // Scopes and addresses are lists in one text, parted by spaces or line breaks.
        const QStringList scopes = node->textOf(QStringLiteral("Scopes"))
                                       .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        match.name = scopeValue(scopes, QStringLiteral("name"));
        match.hardware = scopeValue(scopes, QStringLiteral("hardware"));
        for (const QString& xaddr : node->textOf(QStringLiteral("XAddrs"))
                                        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const QUrl url(xaddr);
            // Compared with the host the datagram came from, not with anything written in it: an
            // answer that names another machine has that address put in leftOut.
            if (onvif::isServiceAddress(url, from.toString()))
                match.xaddrs.append(url);
            else
                match.leftOut.append(url.isValid() ? url.toString(QUrl::RemoveUserInfo) : xaddr.left(200));
        }
        // Added even without a usable address; readAnswers decides what is listed.
        matches.append(match);
    }
    return matches;
}

} // namespace zelto
