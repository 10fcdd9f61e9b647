#pragma once

#include <string>
#include <vector>

// A GStreamer device provider registered by the test process itself: it offers "Video/Source" devices
// backed by videotestsrc, so the capture window's real device-monitor path runs without a camera.
struct TestCamera {
    std::string sName;
    std::string sPattern; // videotestsrc pattern nick, e.g. "smpte"
    int nWidth = 320;
    int nHeight = 240;
    // A device whose element cannot start (a camera device node that does not exist).
    bool bBroken = false;
};

// Registers the provider once (after gst_init); later calls do nothing.
void RegisterTestCameraProvider();
// What the provider offers from now on, in this order.
void SetTestCameras(const std::vector<TestCamera>& yCameras);
