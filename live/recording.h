#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TMPVBasePlayer;

// What one player records: the file chosen for it first, then "_2", "_3", ... (the first free
// names) each time the camera is opened again and each time a segment's length has passed.
// A file is complete only once libmpv closes it, so a program killed while recording loses at
// most the running segment.
class TRecording : public QObject {
    Q_OBJECT
public:
    // player: not owned; it must outlive this object (the tab frees this first).
    TRecording(TMPVBasePlayer* player, int nSegmentSeconds, QObject* parent = nullptr);

    void Start(const QString& sFile);
    // Closes the running file and goes on into the next name; nothing when not recording.
    void NextPart();
    // Ends the recording, whichever part it has reached.
    void Stop();
    // The running part failed for want of room on its disk (see DiskIsFull): nothing is written
    // until the folder has room again, then the recording goes on into the next part (resumed).
    void WaitForRoom();
    bool IsWaitingForRoom() const { return m_cRoomPoll.isActive(); }
    // Whether the disk holding sFile's folder has no room left for a recording to go on.
    static bool DiskIsFull(const QString& sFile);
    static constexpr qint64 kLeastRoomBytes = 1024 * 1024;
    static constexpr int kRoomPollMs = 2000;

    bool IsRecording() const { return !m_sFile.isEmpty(); }
    // The file being written now; empty when not recording.
    QString File() const { return m_sFile; }
    // Whole seconds since Start, over all its parts; 0 when not recording.
    qint64 Seconds() const { return IsRecording() ? m_cStarted.elapsed() / 1000 : 0; }

signals:
    // After a full disk, the recording goes on into sFile.
    void resumed(const QString& sFile);

private:
    void RecordInto(const QString& sFile);

    TMPVBasePlayer* m_cPlayer;
    QTimer m_cSegment;
    QTimer m_cRoomPoll;
    QElapsedTimer m_cStarted;
    QString m_sFirstFile;
    QString m_sFile;
};
