#include "app/instanceserver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mainwindow/addresstext.h"

namespace zelto {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "zelto.instance", QtInfoMsg)

const char* kBufferProperty = "zeltoBuffer";

bool peerIsThisUser(qintptr nFd)
{
    struct ucred cred { };
    socklen_t nLen = sizeof cred;
    return ::getsockopt(static_cast<int>(nFd), SOL_SOCKET, SO_PEERCRED, &cred, &nLen) == 0 && cred.uid == ::geteuid();
}

// The sender closes its end only after the answer, or once it has given up waiting for one.
bool peerHasLeft(qintptr nFd)
{
    char c;
    return ::recv(static_cast<int>(nFd), &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Clears the way for the socket: only a socket of our own, left by an earlier run, may go.
Result<void> clearStaleSocket(const QString& sPath)
{
    const QByteArray sNative = sPath.toLocal8Bit();
    struct stat st { };
    if (::lstat(sNative.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return Failure{
            QStringLiteral("cannot look at %1: %2").arg(sPath, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return Failure{
            QStringLiteral("%1 is not a socket of this user; addresses from later starts are not taken").arg(sPath)};
    if (::unlink(sNative.constData()) != 0)
        return Failure{QStringLiteral("cannot remove the old socket %1: %2")
                           .arg(sPath, QString::fromLocal8Bit(std::strerror(errno)))};
    return {};
}

} // namespace

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_cServer(new QLocalServer(this))
{
    m_cServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_cServer, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer()
{
    m_cServer->close(); // removes the socket file
}

QString InstanceServer::SocketPath(const QString& sFolder)
{
    return sFolder + QStringLiteral("/zelto.socket");
}

Result<void> InstanceServer::Listen(const QString& sFolder)
{
    const QString sPath = SocketPath(sFolder);
    if (Result<void> cleared = clearStaleSocket(sPath); !cleared.ok())
        return cleared;
    if (!m_cServer->listen(sPath))
        return Failure{QStringLiteral("cannot listen on %1: %2").arg(sPath, m_cServer->errorString())};
    return {};
}

void InstanceServer::Accept()
{
    while (QLocalSocket* socket = m_cServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        Read(socket); // what arrived with the connection
    }
}

void InstanceServer::Read(QLocalSocket* socket)
{
    QByteArray yBuffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    if (yBuffer.size() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (!yBuffer.endsWith("\n\n") && yBuffer != "\n") {
        socket->setProperty(kBufferProperty, yBuffer);
        return;
    }
    QStringList yAddresses;
    bool bAllPlain = true;
    for (const QByteArray& yLine : yBuffer.split('\n')) {
        const QString sAddress = QString::fromUtf8(yLine);
        if (AddressText::IsPlain(sAddress))
            yAddresses.append(sAddress);
        else if (!yLine.isEmpty())
            bAllPlain = false;
    }
    socket->setProperty(kBufferProperty, QByteArray());
    if (peerHasLeft(socket->socketDescriptor())) {
        // The later start has already told its user the addresses were not taken (this copy was
        // stopped or busy); playing them now would surprise, and play them twice on a retry.
        qCWarning(lcInstance) << "addresses from a later start came after it stopped waiting; not played";
        socket->abort();
        return;
    }
    // A message with an address that cannot be played is refused whole: the later start says so, and
    // none of it plays, rather than some of it without a word.
    socket->write(bAllPlain ? kTaken : kRefused);
    socket->disconnectFromServer();
    if (bAllPlain && !yAddresses.isEmpty())
        HandOverLater(yAddresses);
}

void InstanceServer::HandOverLater(const QStringList& yAddresses)
{
    // Playing may open a message box, whose event loop could delete the socket under its own slot.
    QMetaObject::invokeMethod(
        this, [this, yAddresses] { emit addressesReceived(yAddresses); }, Qt::QueuedConnection);
}

} // namespace zelto
