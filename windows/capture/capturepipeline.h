#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "settings/result.h"

typedef struct _GstBus GstBus;
typedef struct _GstDevice GstDevice;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// The capture pipeline: the chosen device's own element, a converter, and a video sink that draws
// into a native window. The sink keeps its last frame, from which a snapshot is taken.
class TCapturePipeline : public QObject {
    Q_OBJECT
public:
    explicit TCapturePipeline(QObject* parent = nullptr);
    ~TCapturePipeline() override;

    // Takes whatever runs to the null state and releases it; safe when nothing runs.
    void clear();
    // Builds a new pipeline: the device's element (when there is a device), the converter and the
    // sink bound to wid, linked in that order. Marks the pipeline active.
    void activate(GstDevice* device, WId wid);
    // Starts the frames flowing; a failure carries GStreamer's error text followed by its code in
    // hexadecimal. The pipeline stays as it is either way.
    zelto::Result<void> run();

    bool isActive() const { return m_pPipeline != nullptr; }
    // The most recent frame shown, as 24-bit RGB of the negotiated size; a null image when no frame
    // has arrived yet.
    QImage grabFrame() const;
    // Asks the sink to draw its last frame again (after the window was resized or uncovered).
    void expose();

    // For inspection (state, references); none when not active.
    GstElement* pipeline() const { return m_pPipeline; }
    GstElement* sink() const { return m_pSink; }

    // The sink chosen for this display: a scaling one where the X server offers it, else a plain one.
    static const char* videoSinkName();
    // The text used for a GStreamer error: its message followed by its code in hexadecimal.
    static QString errorText(const QString& sMessage, int nCode);

signals:
    // An error GStreamer raised while the pipeline ran, reported on the thread of this object.
    void failed(const QString& sMessage);

private:
    static int onBusMessage(GstBus* bus, GstMessage* message, void* data);
    void keepError(const QString& sText);
    QString takeError();

    GstElement* m_pPipeline = nullptr;
    GstElement* m_pSink = nullptr;
    std::uint64_t m_nSerial = 0; // never reused: tells a late error from an old pipeline apart
    mutable QMutex m_cErrorLock;
    QString m_sError;
};
