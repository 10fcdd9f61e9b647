/*
 * Delivers a later start's addresses to the running copy over a Unix socket and turns the reply
 * into an exit status. HandOver calls Send, which retries the connection while nobody listens,
 * writes one message and waits for the answer. No address is written until both the socket file
 * and the connected peer have been found to belong to this user. Nothing is shared between calls.
 */
#include "app/instanceclient.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/instanceserver.h"

namespace zelto {

namespace {

// The running copy may hold the lock a moment before it listens.
constexpr int kConnectTries = 50;
// With 50 tries, the pauses add up to about 5 seconds before Send gives up.
constexpr auto kConnectPause = std::chrono::milliseconds(100);

QString errnoText(int nErr)
{
    return QString::fromLocal8Bit(std::strerror(nErr));
}

// Closes the descriptor on each way out of Send once connected. Copying is deleted because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int nFd) : m_nFd(nFd) { }
    ~Fd()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_nFd; }

private:
    int m_nFd;
};

// ENOENT or ECONNREFUSED: nobody listens yet; worth another try.
int connectOnce(const std::string& sPath, const sockaddr_un& addr, QString& sProblem, int& nFdOut)
{
    struct stat st { };
    // lstat does not follow a symbolic link, so a link at this path fails the socket test below.
    if (::lstat(sPath.c_str(), &st) != 0)
        return errno;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        sProblem = QStringLiteral("%1 is not a socket of this user; not used").arg(QString::fromStdString(sPath));
        // EPERM is not a code Send retries, so the loop stops at once and sProblem becomes the
        // reason.
        return EPERM;
    }
    const int nFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0)
        return errno;
    if (::connect(nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close() may overwrite errno.
        const int nErr = errno;
        ::close(nFd);
        return nErr;
    }
    nFdOut = nFd;
    return 0;
}

bool writeAll(int nFd, const QByteArray& yData)
{
    qsizetype nDone = 0;
    while (nDone < yData.size()) {
        // MSG_NOSIGNAL turns a peer that hung up into an error return; a SIGPIPE would end the
        // process. A send may take only part of the data, so the next one continues at nDone.
        const ssize_t n = ::send(nFd, yData.constData() + nDone, yData.size() - nDone, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += n;
    }
    return true;
}

// False when nothing came within the wait; yAnswer is what came before the peer hung up.
bool readAnswer(int nFd, std::chrono::milliseconds wait, QByteArray& yAnswer)
{
    char buf[16];
    pollfd p{nFd, POLLIN, 0};
    // Reads on until the peer closes, so an answer arriving in pieces is joined. The longest
    // expected one, "REFUSED\n", has 8 bytes and stays under the limit.
    while (yAnswer.size() < 16) {
        const int nReady = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (nReady < 0 && errno == EINTR)
            continue;
        if (nReady == 0)
            return false;
        if (nReady < 0)
            break;
        const ssize_t n = ::read(nFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        yAnswer.append(buf, n);
    }
    return true;
}

} // namespace

Result<void> InstanceClient::Send(
    const QString& sFolder, const QStringList& yAddresses, std::chrono::milliseconds answerWait)
{
    const std::string sPath = InstanceServer::SocketPath(sFolder).toStdString();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equality is refused too, since the terminating null needs a byte: a 108-byte sun_path holds
    // at most 107 characters.
    if (sPath.size() >= sizeof addr.sun_path)
        return Failure{QStringLiteral("the socket path %1 is too long").arg(QString::fromStdString(sPath))};
    std::memcpy(addr.sun_path, sPath.c_str(), sPath.size() + 1);

    QString sProblem;
    int nFd = -1;
    int nErr = 0;
    for (int nTry = 0; nTry < kConnectTries; ++nTry) {
        nErr = connectOnce(sPath, addr, sProblem, nFd);
        if (nErr != ENOENT && nErr != ECONNREFUSED)
            break;
        std::this_thread::sleep_for(kConnectPause);
    }
    if (nFd < 0) {
        if (sProblem.isEmpty())
            sProblem = QStringLiteral("cannot reach the running ZELTO Player at %1: %2")
                           .arg(QString::fromStdString(sPath), errnoText(nErr));
        return Failure{sProblem};
    }
    const Fd socket(nFd);
    struct ucred cred { };
    socklen_t nLen = sizeof cred;
    if (::getsockopt(nFd, SOL_SOCKET, SO_PEERCRED, &cred, &nLen) != 0 || cred.uid != ::geteuid())
        return Failure{
            QStringLiteral("the program at %1 runs as another user; not used").arg(QString::fromStdString(sPath))};
    QByteArray yMessage;
    for (const QString& sAddress : yAddresses)
        yMessage += sAddress.toUtf8() + '\n';
    // Ends the message: addresses a and b travel as "a\nb\n\n".
    yMessage += '\n';
    QByteArray yAnswer;
    // A failed write skips the wait and leaves yAnswer empty, which ends in the last failure
    // below.
    if (writeAll(nFd, yMessage) && !readAnswer(nFd, answerWait, yAnswer)) {
        // Hanging up tells the running copy to drop the addresses should it come round to them.
        return Failure{QStringLiteral("the running ZELTO Player did not answer within %1 seconds; the addresses were "
                                      "not handed over")
                           .arg(answerWait.count() / 1000.0)};
    }
    if (yAnswer == InstanceServer::kRefused)
        return Failure{QStringLiteral("the running ZELTO Player refused the addresses: each must be a URL or an "
                                      "absolute path, without control characters")};
    if (yAnswer != InstanceServer::kTaken)
        return Failure{QStringLiteral("the running ZELTO Player did not take the addresses")};
    return {};
}

int InstanceClient::HandOver(const QString& sFolder, const QStringList& yAddresses, std::ostream& err)
{
    if (yAddresses.isEmpty())
        return 0;
    const Result<void> sent = Send(sFolder, yAddresses);
    if (sent.ok())
        return 0;
    err << "zelto: " << sent.error().toStdString() << "\n";
    return 1;
}

} // namespace zelto
