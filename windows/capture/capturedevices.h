#pragma once

#include "settings/result.h"

#include <QString>

#include <vector>

typedef struct _GstDevice GstDevice;

// The system's video capture devices, as GStreamer's device monitor lists them, in its order.
// The list holds a reference to each device until it is replaced or released.
class TCaptureDevices {
public:
    TCaptureDevices() = default;
    ~TCaptureDevices();
    TCaptureDevices(const TCaptureDevices&) = delete;
    TCaptureDevices& operator=(const TCaptureDevices&) = delete;

    // Starts GStreamer once per process; a failure carries its message.
    static zelto::Result<void> initGStreamer();

    // Lists the devices again; the new list replaces the old one.
    void enumerate();
    void release();

    int count() const { return static_cast<int>(m_yDevices.size()); }
    QString displayName(int nIndex) const;
    // The device at nIndex, or none when nIndex is outside 0 .. count−1. Owned by this list.
    GstDevice* device(int nIndex) const;

private:
    std::vector<GstDevice*> m_yDevices;
};
