#include "live/recording.h"

#include <QFileInfo>
#include <QStorageInfo>

#include "live/recordingtarget.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"

TRecording::TRecording(TMPVBasePlayer* player, int nSegmentSeconds, QObject* parent)
    : QObject(parent), m_cPlayer(player)
{
    m_cSegment.setInterval(nSegmentSeconds * 1000);
    connect(&m_cSegment, &QTimer::timeout, this, &TRecording::NextPart);
    m_cRoomPoll.setInterval(kRoomPollMs);
    connect(&m_cRoomPoll, &QTimer::timeout, this, [this] {
        if (DiskIsFull(m_sFile))
            return;
        m_cRoomPoll.stop();
        NextPart();
        emit resumed(m_sFile);
    });
}

void TRecording::Start(const QString& sFile)
{
    m_sFirstFile = sFile;
    m_cStarted.start();
    RecordInto(sFile);
}

void TRecording::NextPart()
{
    // Waiting for room, the next part starts once there is room.
    if (IsRecording() && !IsWaitingForRoom())
        RecordInto(zelto::RecordingContinuation(m_sFirstFile));
}

void TRecording::WaitForRoom()
{
    if (!IsRecording())
        return;
    m_cSegment.stop();
    m_cPlayer->SetPropertyString(mpvname::kStreamRecord, std::string());
    m_cRoomPoll.start();
}

bool TRecording::DiskIsFull(const QString& sFile)
{
    const QStorageInfo cStorage(QFileInfo(sFile).absolutePath());
    return cStorage.isValid() && cStorage.bytesAvailable() < kLeastRoomBytes;
}

void TRecording::Stop()
{
    m_cSegment.stop();
    m_cRoomPoll.stop();
    m_sFirstFile.clear();
    m_sFile.clear();
    // Written even when nothing is known to record: the player must end up recording nothing.
    m_cPlayer->SetPropertyString(mpvname::kStreamRecord, std::string());
}

void TRecording::RecordInto(const QString& sFile)
{
    // A new name closes the file written so far, complete; each part gets a whole segment.
    m_sFile = sFile;
    m_cPlayer->SetPropertyString(mpvname::kStreamRecord, sFile.toStdString());
    m_cSegment.start();
}
