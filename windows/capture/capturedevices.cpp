#include <gst/gst.h>

#include "windows/capture/capturedevices.h"

TCaptureDevices::~TCaptureDevices()
{
    release();
}

bool TCaptureDevices::initGStreamer(QString* sError)
{
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error))
        return true;
    if (sError)
        *sError = QString::fromUtf8(error ? error->message : "GStreamer could not start");
    g_clear_error(&error);
    return false;
}

void TCaptureDevices::enumerate()
{
    release();
    if (!initGStreamer())
        return;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // Without starting the monitor, each provider is asked for what is attached now.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next)
        m_yDevices.push_back(GST_DEVICE(item->data)); // the list's reference becomes ours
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
    if (nIndex < 0 || nIndex >= count())
        return nullptr;
    return m_yDevices[static_cast<size_t>(nIndex)];
}
