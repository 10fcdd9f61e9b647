/*
 * Offers generated pictures to GStreamer as if they were cameras. SetTestCameras() stores a list
 * under a lock, and each probe of the registered provider turns that list into devices, each with
 * its own copy of an entry. A device builds its element only on request: a test source behind a
 * caps filter, or a source on a missing device node for a broken camera. Changing the list
 * therefore affects later probes, not devices already handed out.
 */
#include <gst/gst.h>

#include "tests/windows/testcameraprovider.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::vector<TestCamera> g_yCameras;

} // namespace

// A device: one TestCamera, its element made on request.
struct ZeltoTestDevice {
    // Must stay the first member, because GObject treats a pointer to this struct as a pointer to
    // its parent.
    GstDevice parent;
    // Owned by the device. It is a raw pointer because GObject allocates the struct without
    // running C++ constructors; finalize deletes it.
    TestCamera* pCamera;
};
struct ZeltoTestDeviceClass {
    GstDeviceClass parent_class;
};
G_DEFINE_TYPE(ZeltoTestDevice, zelto_test_device, GST_TYPE_DEVICE)

static GstElement* zelto_test_device_create_element(GstDevice* device, const gchar* name)
{
    // Relies on the probe having set pCamera right after creating the device.
    const TestCamera& camera = *reinterpret_cast<ZeltoTestDevice*>(device)->pCamera;
    if (camera.bBroken) {
        GstElement* source = gst_element_factory_make("v4l2src", name);
        g_object_set(source, "device", "/dev/zelto-no-such-camera", nullptr);
        return source;
    }
    // videotestsrc ! capsfilter, offered as one element with the filter's output as its pad.
    GstElement* bin = gst_bin_new(name);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "pattern", camera.sPattern.c_str());
    // A live source delivers frames at the pace of the clock, as a camera does.
    g_object_set(source, "is-live", TRUE, nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, camera.nWidth, "height", G_TYPE_INT,
        camera.nHeight, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    gst_element_link(source, filter);
    // Pads inside a bin cannot be linked from outside, so a ghost pad exposes the filter's output.
    // The bin takes over the ghost pad; the reference fetched here is released below.
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    return bin;
}

static void zelto_test_device_finalize(GObject* object)
{
    delete reinterpret_cast<ZeltoTestDevice*>(object)->pCamera;
    // The parent's finalize comes last, since it frees the instance itself.
    G_OBJECT_CLASS(zelto_test_device_parent_class)->finalize(object);
}

static void zelto_test_device_class_init(ZeltoTestDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = zelto_test_device_create_element;
    G_OBJECT_CLASS(klass)->finalize = zelto_test_device_finalize;
}

static void zelto_test_device_init(ZeltoTestDevice* device)
{
    device->pCamera = nullptr;
}

// The provider: probing lists the cameras set at that moment.
struct ZeltoTestProvider {
    GstDeviceProvider parent;
};
struct ZeltoTestProviderClass {
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(ZeltoTestProvider, zelto_test_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* zelto_test_provider_probe(GstDeviceProvider*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    GList* devices = nullptr;
    for (const TestCamera& camera : g_yCameras) {
        GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
        auto* device = static_cast<ZeltoTestDevice*>(g_object_new(zelto_test_device_get_type(), "display-name",
            camera.sName.c_str(), "device-class", "Video/Source", "caps", caps, nullptr));
        gst_caps_unref(caps);
        device->pCamera = new TestCamera(camera);
        // A new device has a floating reference; sinking it gives the list a real one, which
        // passes to the caller. Appending keeps the order of the cameras.
        devices = g_list_append(devices, gst_object_ref_sink(device));
    }
    return devices;
}

static void zelto_test_provider_class_init(ZeltoTestProviderClass* klass)
{
    auto* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = zelto_test_provider_probe;
    gst_device_provider_class_set_static_metadata(
        provider, "Zelto test cameras", "Source/Video", "Video sources made of test patterns", "ZELTO Player tests");
}

static void zelto_test_provider_init(ZeltoTestProvider*)
{
}

void RegisterTestCameraProvider()
{
    // A static local is initialised once, even with several threads calling, so later calls skip
    // the registration.
    static const bool s_bRegistered = [] {
        gst_init(nullptr, nullptr);
        return gst_device_provider_register(
            nullptr, "zeltotestcameras", GST_RANK_PRIMARY + 1, zelto_test_provider_get_type());
    }();
    (void)s_bRegistered;
}

void SetTestCameras(const std::vector<TestCamera>& yCameras)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_yCameras = yCameras;
}
