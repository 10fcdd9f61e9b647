// Deliberate data races on a field of ours, each reached through a library that is not built with the
// sanitizer, as the program's own code is reached: the first argument names which.
//   qt             a thread Qt starts writes it while a slot that Qt's event loop calls hands it to a
//                  Qt function;
//   gstreamer-bus  a GStreamer bus sync handler adds to it on a streaming thread while the main
//                  thread reads it;
//   glib-pool      a task of a GLib thread pool adds to it while the main thread reads it.
// Run by racecanary_test.cpp: the thread sanitizer must report each with the project's suppressions in
// force. Each ends with 0 when it read what was written, 2 on a wrong argument.
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <glib.h>
#include <gst/gst.h>

namespace {

struct Shared {
    int m_nValue = 0;
    // Relaxed on purpose: it lets the reader wait for the write without being ordered after it.
    std::atomic<bool> m_bWritten{false};

    void Write()
    {
        m_nValue += 7;
        m_bWritten.store(true, std::memory_order_relaxed);
    }

    // Outside Qt's event loop: polls, so no lock of any library orders the read after the write.
    int ReadWhenWritten()
    {
        while (!m_bWritten.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_nValue == 7 ? 0 : 1;
    }
};

void ReadInEventLoop(Shared& cShared)
{
    if (!cShared.m_bWritten.load(std::memory_order_relaxed)) {
        QTimer::singleShot(1, [&cShared] { ReadInEventLoop(cShared); });
        return;
    }
    QCoreApplication::exit(QString::number(cShared.m_nValue) == QLatin1String("7") ? 0 : 1);
}

int RaceThroughQt(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Shared cShared;
    QThread* pWriter = QThread::create([&cShared] { cShared.Write(); });
    pWriter->start();
    QTimer::singleShot(0, [&cShared] { ReadInEventLoop(cShared); });
    const int nResult = app.exec();
    pWriter->wait();
    delete pWriter;
    return nResult;
}

GstBusSyncReply WriteAtEndOfStream(GstBus*, GstMessage* pMessage, gpointer pShared)
{
    if (GST_MESSAGE_TYPE(pMessage) == GST_MESSAGE_EOS) {
        static_cast<Shared*>(pShared)->Write();
    }
    return GST_BUS_PASS;
}

int RaceThroughGStreamerBus()
{
    gst_init(nullptr, nullptr);
    Shared cShared;
    GstElement* pPipeline = gst_parse_launch("fakesrc num-buffers=3 ! fakesink", nullptr);
    if (!pPipeline) {
        return 1;
    }
    GstBus* pBus = gst_element_get_bus(pPipeline);
    gst_bus_set_sync_handler(pBus, WriteAtEndOfStream, &cShared, nullptr);
    gst_element_set_state(pPipeline, GST_STATE_PLAYING);
    const int nResult = cShared.ReadWhenWritten();
    gst_element_set_state(pPipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(pBus, nullptr, nullptr, nullptr);
    gst_object_unref(pBus);
    gst_object_unref(pPipeline);
    return nResult;
}

int RaceThroughGLibPool()
{
    Shared cShared;
    GThreadPool* pPool = g_thread_pool_new(
        [](gpointer pShared, gpointer) { static_cast<Shared*>(pShared)->Write(); }, nullptr, 2, FALSE, nullptr);
    g_thread_pool_push(pPool, &cShared, nullptr);
    const int nResult = cShared.ReadWhenWritten();
    g_thread_pool_free(pPool, FALSE, TRUE);
    return nResult;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string sWhich = argc > 1 ? argv[1] : "";
    if (sWhich == "qt") {
        return RaceThroughQt(argc, argv);
    }
    if (sWhich == "gstreamer-bus") {
        return RaceThroughGStreamerBus();
    }
    if (sWhich == "glib-pool") {
        return RaceThroughGLibPool();
    }
    return 2;
}
