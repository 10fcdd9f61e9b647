#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "settings/result.h"

class QLocalServer;
class QLocalSocket;

namespace zelto {

// The running program's end of the hand-over: a local socket in the lock's private folder where a
// second start of the same user leaves its addresses. A peer of another user is turned away even
// if the file modes were to let it in.
//
// A message is the addresses, one per line, then an empty line; the answer "OK\n" says they arrived,
// "REFUSED\n" that one of them is no plain address (AddressText::IsPlain) and none was taken.
// addressesReceived comes from the event loop, after the socket's own handling has ended. A message
// whose sender has already hung up is not taken: it gave up waiting and said so.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    static QString SocketPath(const QString& sFolder);
    // Starts listening in sFolder (a folder of this user only). A socket left by a crashed run is
    // replaced; anything else in its place is not touched, and the failure says so.
    Result<void> Listen(const QString& sFolder);

    static constexpr int kMaxMessageBytes = 1 << 20;
    static constexpr const char* kTaken = "OK\n";
    static constexpr const char* kRefused = "REFUSED\n";

signals:
    void addressesReceived(const QStringList& yAddresses);

private:
    void Accept();
    void Read(QLocalSocket* socket);
    void HandOverLater(const QStringList& yAddresses);

    QLocalServer* m_cServer;
};

} // namespace zelto
