// A deliberate data race on a field of ours, reached through Qt: a thread Qt starts writes it while a
// slot that Qt's event loop calls hands it to a Qt function. Run by racecanary_test.cpp: the thread
// sanitizer must report it with the project's suppressions in force.
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

struct Shared {
    int m_nValue = 0;
    // Relaxed on purpose: it lets the slot wait for the write without being ordered after it.
    std::atomic<bool> m_bWritten{false};
};

void ReadWhenWritten(Shared& cShared)
{
    if (!cShared.m_bWritten.load(std::memory_order_relaxed)) {
        QTimer::singleShot(1, [&cShared] { ReadWhenWritten(cShared); });
        return;
    }
    QCoreApplication::exit(QString::number(cShared.m_nValue) == QLatin1String("7") ? 0 : 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Shared cShared;
    QThread* pWriter = QThread::create([&cShared] {
        cShared.m_nValue = 7;
        cShared.m_bWritten.store(true, std::memory_order_relaxed);
    });
    pWriter->start();
    QTimer::singleShot(0, [&cShared] { ReadWhenWritten(cShared); });
    const int nResult = app.exec();
    pWriter->wait();
    delete pWriter;
    return nResult;
}
