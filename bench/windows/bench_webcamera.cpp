// Start to the first frame shown in the capture window, against a bare GStreamer pipeline from the
// same test source to the same sink in a plain native window. Prints medians and their ratio
// (target: at most 1.1). Run under an X server (xvfb-run -a).
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "tests/support/component.h"
#include "tests/windows/testcameraprovider.h"
#include "windows/capture/capturedevices.h"
#include "windows/capture/capturepipeline.h"
#include "windows/capture/frmwebcamera.h"

using zelto::test::Component;

namespace {

const int kRounds = 15;
const TestCamera kCamera{"Bench camera", "smpte", 640, 480};

bool HasFrame(GstElement* sink)
{
    // The property hands back a reference of the caller's own, or null while the sink has had no
    // frame, so each sample got here has to be released.
    GstSample* sample = nullptr;
    g_object_get(sink, "last-sample", &sample, nullptr);
    if (!sample)
        return false;
    gst_sample_unref(sample);
    return true;
}

// Both sides wait the same way: events processed, the sink asked for its last frame every millisecond.
double MsUntilFrame(const QElapsedTimer& timer, GstElement* sink)
{
    while (!HasFrame(sink)) {
        // The limit is counted from the caller's start of the timer, not from this call; a sink
        // without a frame after ten seconds gives -1 in place of a time.
        if (timer.elapsed() > 10000)
            return -1;
        // This wait holds the UI thread, so the windows' events are handled only through this
        // call.
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return timer.nsecsElapsed() / 1e6;
}

double WindowStartMs(TFrmWebCamera& window)
{
    // Ends the capture left running by the previous call before the timer starts, so stopping it
    // is not in the figure.
    Component<QToolButton>(&window, "SBStop")->click();
    QElapsedTimer timer;
    timer.start();
    Component<QToolButton>(&window, "SBStart")->click();
    return MsUntilFrame(timer, window.FilterGraph()->sink());
}

// The time covers making the elements, linking them and starting up; the teardown comes after the
// figure is taken.
double BareStartMs(QWidget& area, GstDevice* device)
{
    QElapsedTimer timer;
    timer.start();
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_device_create_element(device, nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make(TCapturePipeline::videoSinkName(), nullptr);
    g_object_set(sink, "handle-events", FALSE, nullptr);
    // The sink needs the handle before the pipeline starts, or it would open a window of its own.
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), area.winId());
    // The bin takes over the three elements, so releasing the pipeline at the end releases them
    // too; they must share a bin before they can be linked.
    gst_bin_add_many(GST_BIN(pipeline), source, convert, sink, nullptr);
    gst_element_link_many(source, convert, sink, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const double fMs = MsUntilFrame(timer, sink);
    // An element has to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return fMs;
}

} // namespace

int main(int argc, char* argv[])
{
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench-webcam");
    RegisterTestCameraProvider();
    SetTestCameras({kCamera});

    TFrmWebCamera window;
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QWidget bare;
    bare.setAttribute(Qt::WA_NativeWindow);
    // The same area for both sinks, so that neither has more pixels to draw.
    bare.resize(Component<QWidget>(&window, "VideoWindow")->size());
    bare.show();
    (void)QTest::qWaitForWindowExposed(&bare);
    // A reference of its own, given back after the last round.
    GstDevice* device = GST_DEVICE(gst_object_ref(window.Devices()->device(0)));

    WindowStartMs(window); // warm-up: plugins loaded, X resources made
    BareStartMs(bare, device);
    std::vector<double> yWindow, yBare;
    // The two sides take turns, so a change in the machine's load falls on both.
    for (int i = 0; i < kRounds; ++i) {
        yWindow.push_back(WindowStartMs(window));
        yBare.push_back(BareStartMs(bare, device));
    }
    Component<QToolButton>(&window, "SBStop")->click();
    gst_object_unref(device);

    const double fWindow = zelto::bench::Median(yWindow);
    const double fBare = zelto::bench::Median(yBare);
    std::printf("capture window, Start to first frame (%s, %d rounds): median %.1f ms\n",
        TCapturePipeline::videoSinkName(), kRounds, fWindow);
    std::printf("bare pipeline, same source and sink:                 median %.1f ms\n", fBare);
    // For example, medians of 110 ms and 100 ms print 1.10; a bare median of zero or -1 prints
    // 0.00.
    std::printf("ratio window / bare: %.2f (target <= 1.1)\n", fBare > 0 ? fWindow / fBare : 0.0);
    return 0;
}
