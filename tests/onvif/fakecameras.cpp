#include "tests/onvif/fakecameras.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

FakeCameras::FakeCameras(const QStringList& yOptions, int nRtspPort)
{
    QStringList args{QStringLiteral(ZELTO_ONVIF_PEER_SCRIPT), QStringLiteral("--log=") + m_cDir.filePath("ptz.log"),
        QStringLiteral("--requests=") + m_cDir.filePath("requests.log"),
        QStringLiteral("--rtsp-port=%1").arg(nRtspPort)};
    m_cProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cProcess.start(QStringLiteral("python3"), args + yOptions);
    QList<QUrl> addresses;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_cProcess.state() != QProcess::NotRunning) {
        if (!m_cProcess.canReadLine()) {
            m_cProcess.waitForReadyRead(100);
            continue;
        }
        const QString line = QString::fromUtf8(m_cProcess.readLine()).trimmed();
        if (line.startsWith(QLatin1String("CAMERA ")))
            addresses.append(QUrl(line.section(QLatin1Char(' '), 2)));
        if (line == QLatin1String("READY")) {
            m_yAddresses = addresses;
            break;
        }
    }
}

FakeCameras::~FakeCameras()
{
    // The process sees the end of its input and has five seconds to finish before it is killed.
    m_cProcess.closeWriteChannel();
    if (!m_cProcess.waitForFinished(5000)) {
        m_cProcess.kill();
        m_cProcess.waitForFinished(5000);
    }
}

namespace {

QStringList LinesOf(const QString& sPath)
{
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QStringList FakeCameras::ptzLog() const
{
    return LinesOf(m_cDir.filePath("ptz.log"));
}

QStringList FakeCameras::requestLog() const
{
    return LinesOf(m_cDir.filePath("requests.log"));
}

void FakeCameras::silence(int n)
{
    m_cProcess.write(QByteArray("SILENT ") + QByteArray::number(n) + "\n");
    m_cProcess.waitForBytesWritten(1000);
}

bool WaitFor(const std::function<bool()>& fnDone, int nMs)
{
    QDeadlineTimer deadline(nMs);
    // The condition is tested before the deadline, so one that came true during the last pass
    // still counts.
    while (!fnDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}
