/*
 * Keeps a snapshot of the attached video sources as a list of owned device references. enumerate()
 * replaces the snapshot, and the index-based getters read from it, so an index is meaningful only
 * until the next enumerate() or release().
 */
#include <gst/gst.h>

#include "windows/capture/capturedevices.h"

#include "settings/logcategories.h"

TCaptureDevices::~TCaptureDevices()
{
    release();
}

zelto::Result<void> TCaptureDevices::initGStreamer()
{
    GError* error = nullptr;
    // Later calls find GStreamer already initialised and simply succeed.
    if (gst_init_check(nullptr, nullptr, &error))
        return {};
    // The message is copied before the error is freed; a failure without an error object gets the
    // fixed text.
    const QString sText = QString::fromUtf8(error ? error->message : "GStreamer could not start");
    g_clear_error(&error);
    return zelto::Failure{sText};
}

void TCaptureDevices::enumerate()
{
    // Emptied before the start is attempted, so a failure leaves no old devices listed.
    release();
    // The window then lists no camera; the log says why.
    if (const zelto::Result<void> started = initGStreamer(); !started.ok()) {
        qCWarning(zelto::lcCapture).noquote() << started.error();
        return;
    }
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // Without starting the monitor, each provider is asked for what is attached now.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next)
        m_yDevices.push_back(GST_DEVICE(item->data)); // the list's reference becomes ours
    // Frees the list nodes only; the device references now belong to m_yDevices.
    g_list_free(devices);
    gst_object_unref(monitor);
}

void TCaptureDevices::release()
{
    for (GstDevice* device : m_yDevices)
        gst_object_unref(device);
    m_yDevices.clear();
}

QString TCaptureDevices::displayName(int nIndex) const
{
    GstDevice* entry = device(nIndex);
    if (!entry)
        return QString();
    gchar* name = gst_device_get_display_name(entry);
    const QString sName = QString::fromUtf8(name);
    g_free(name);
    return sName;
}

GstDevice* TCaptureDevices::device(int nIndex) const
{
    // The negative check must precede the cast below, which would turn -1 into a huge index.
    if (nIndex < 0 || nIndex >= count())
        return nullptr;
    return m_yDevices[static_cast<size_t>(nIndex)];
}
