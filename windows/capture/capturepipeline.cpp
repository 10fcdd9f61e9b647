#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include "windows/capture/capturepipeline.h"

#include <QMetaObject>
#include <QMutexLocker>

#include "windows/capture/capturedevices.h"

namespace {

GstElement* makeElement(const char* sFactory)
{
    return gst_element_factory_make(sFactory, nullptr);
}

// True when the sink can open its output on this display (XVideo needs a free port).
bool sinkOpens(const char* sFactory)
{
    GstElement* sink = makeElement(sFactory);
    if (!sink)
        return false;
    gst_object_ref_sink(sink);
    const bool bOpens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return bOpens;
}

} // namespace

TCapturePipeline::TCapturePipeline(QObject* parent) : QObject(parent)
{
    // Without GStreamer nothing is listed to run; the device list logs why.
    (void)TCaptureDevices::initGStreamer();
}

TCapturePipeline::~TCapturePipeline()
{
    clear();
}

const char* TCapturePipeline::videoSinkName()
{
    static const char* const s_sName = sinkOpens("xvimagesink") ? "xvimagesink" : "ximagesink";
    return s_sName;
}

QString TCapturePipeline::errorText(const QString& sMessage, int nCode)
{
    return QStringLiteral("%1 (0x%2)").arg(sMessage).arg(static_cast<quint32>(nCode), 8, 16, QLatin1Char('0'));
}

void TCapturePipeline::clear()
{
    if (!m_pPipeline)
        return;
    // The null state joins the streaming threads, so no bus callback runs after this.
    gst_element_set_state(m_pPipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pPipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pSink);
    gst_object_unref(m_pPipeline);
    m_pSink = nullptr;
    m_pPipeline = nullptr;
    takeError();
}

void TCapturePipeline::activate(GstDevice* device, WId wid)
{
    clear();
    ++m_nSerial;
    m_pPipeline = gst_pipeline_new("FilterGraph");
    m_pSink = makeElement(videoSinkName());
    if (!m_pSink)
        m_pSink = makeElement("fakesink"); // no X sink installed: the pipeline still runs, unseen
    gst_object_ref_sink(m_pSink);
    g_object_set(m_pSink, "enable-last-sample", TRUE, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(m_pSink), "handle-events"))
        g_object_set(m_pSink, "handle-events", FALSE, nullptr); // the window's own mouse events stay Qt's
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(m_pSink), "force-aspect-ratio"))
        g_object_set(m_pSink, "force-aspect-ratio", TRUE, nullptr);
    if (GST_IS_VIDEO_OVERLAY(m_pSink))
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_pSink), static_cast<guintptr>(wid));

    GstBus* bus = gst_element_get_bus(m_pPipeline);
    gst_bus_set_sync_handler(
        bus, [](GstBus* b, GstMessage* m, gpointer p) { return GstBusSyncReply(onBusMessage(b, m, p)); }, this,
        nullptr);
    gst_object_unref(bus);

    gst_bin_add(GST_BIN(m_pPipeline), m_pSink); // the bin takes a reference of its own
    if (!device)
        return; // no source: the area stays black
    GstElement* source = gst_device_create_element(device, "Filter");
    GstElement* convert = makeElement("videoconvert");
    if (!source || !convert) {
        if (source)
            gst_object_unref(gst_object_ref_sink(source));
        if (convert)
            gst_object_unref(gst_object_ref_sink(convert));
        return;
    }
    gst_bin_add_many(GST_BIN(m_pPipeline), source, convert, nullptr);
    // A failed link shows when the pipeline runs, as GStreamer's own error.
    gst_element_link_many(source, convert, m_pSink, nullptr);
}

zelto::Result<void> TCapturePipeline::run()
{
    if (!m_pPipeline)
        return {};
    if (gst_element_set_state(m_pPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE)
        return {};
    QString sText = takeError();
    if (sText.isEmpty()) {
        gchar* message = gst_error_get_message(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE);
        sText = errorText(QString::fromUtf8(message), GST_CORE_ERROR_STATE_CHANGE);
        g_free(message);
    }
    return zelto::Failure{sText};
}

int TCapturePipeline::onBusMessage(GstBus*, GstMessage* message, void* data)
{
    auto* self = static_cast<TCapturePipeline*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        self->keepError(errorText(QString::fromUtf8(error->message), error->code));
        g_clear_error(&error);
        const std::uint64_t nSerial = self->m_nSerial;
        QMetaObject::invokeMethod(
            self,
            [self, nSerial] {
                if (nSerial != self->m_nSerial)
                    return; // that pipeline is gone
                const QString sText = self->takeError();
                if (!sText.isEmpty())
                    emit self->failed(sText);
            },
            Qt::QueuedConnection);
    }
    // Nothing reads the bus otherwise; dropping keeps it from filling up. A dropped message is the
    // handler's to release.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void TCapturePipeline::keepError(const QString& sText)
{
    QMutexLocker lock(&m_cErrorLock);
    if (m_sError.isEmpty())
        m_sError = sText; // the first error names the cause; later ones follow from it
}

QString TCapturePipeline::takeError()
{
    QMutexLocker lock(&m_cErrorLock);
    QString sText;
    sText.swap(m_sError);
    return sText;
}

QImage TCapturePipeline::grabFrame() const
{
    if (!m_pSink)
        return QImage();
    GstSample* sample = nullptr;
    g_object_get(m_pSink, "last-sample", &sample, nullptr);
    if (!sample)
        return QImage();
    GstCaps* rgb = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", nullptr);
    GstSample* converted = gst_video_convert_sample(sample, rgb, 5 * GST_SECOND, nullptr);
    gst_caps_unref(rgb);
    gst_sample_unref(sample);
    if (!converted)
        return QImage();

    QImage image;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstBuffer* buffer = gst_sample_get_buffer(converted);
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(converted)) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        const int nWidth = GST_VIDEO_FRAME_WIDTH(&frame);
        const int nHeight = GST_VIDEO_FRAME_HEIGHT(&frame);
        const int nStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const auto* pData = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        // Copied out, so the image owns its pixels after the frame is unmapped.
        image = QImage(pData, nWidth, nHeight, nStride, QImage::Format_RGB888).copy();
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(converted);
    return image;
}

void TCapturePipeline::expose()
{
    if (m_pSink && GST_IS_VIDEO_OVERLAY(m_pSink))
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_pSink));
}
