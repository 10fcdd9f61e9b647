// Finding 16 cameras on the network to the full list, and adding all 16 to the catalogue (login, profiles,
// stream addresses, rows written). Prints medians; the import of one camera is the baseline in the same
// run. Afterwards each added row's main address is asked for its stream (RTSP DESCRIBE).
#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "catalogue/cameradatabase.h"
#include "catalogue/cameraquery.h"
#include "onvif/onvifclient.h"
#include "onvif/onvifdiscovery.h"
#include "onvif/onvifimport.h"
#include "settings/datapaths.h"
#include "tests/onvif/fakecameras.h"
#include "tests/support/rtsptestserver.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace zelto;

namespace {

const int kCameras = 16;
const int kRuns = 7;

// Every camera from 1 to nCount logged in, read and written as a catalogue row.
bool Import(TCameraQuery& query, const FakeCameras& cameras, int nCount)
{
    // done counts cameras that have finished either way, ok whether all of them succeeded. Both
    // are declared before clients, so they outlive the clients whose callbacks hold references to
    // them.
    int done = 0;
    bool ok = true;
    std::vector<std::unique_ptr<TOnvifClient>> clients;
    for (int n = 1; n <= nCount; ++n) {
        clients.push_back(std::make_unique<TOnvifClient>(cameras.address(n)));
        // The raw pointer stays valid when the vector grows, since only the owning pointers move.
        // The clients must live until their callbacks have run, so the vector holds them past the
        // loop.
        TOnvifClient* client = clients.back().get();
        client->setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
        client->login([&, client, n](Result<TOnvifDeviceInfo> info) {
            if (!info.ok()) {
                ok = false;
                // A camera that fails still counts as done, otherwise the wait below would run to
                // its 60 s limit.
                ++done;
                return;
            }
            client->readStreams([&, client, n](Result<QList<TOnvifProfile>> profiles) {
                if (profiles.ok()) {
                    // The import stands before the old value of ok, so this row is still written
                    // after another camera failed, while ok, once false, stays false.
                    ok = AddOnvifCamera(query,
                             {QStringLiteral("Camera %1").arg(n), client->deviceAddress(), FakeCameras::kUser,
                                 FakeCameras::kPassword, profiles.value()})
                             .ok() &&
                        ok;
                } else {
                    ok = false;
                }
                ++done;
            });
        });
    }
    // The one wait comes after the loop, so the logins of different cameras can overlap. A timeout
    // gives false even if ok is still true.
    return WaitFor([&] { return done == nCount; }, 60000) && ok;
}

void EmptyCatalogue(TCameraQuery& query)
{
    // Deleting shifts the rows, so each pass goes back to the first one. The loop also ends if
    // first() fails, rather than spinning on a row it cannot reach.
    while (!query.isEmpty() && query.first())
        query.deleteRow();
}

// True if the address answers a bare DESCRIBE with status 200. A refused connection, silence or
// any other status, such as 401, gives false.
bool Describes(const QString& sUrl)
{
    const QUrl url(sUrl);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(554)));
    if (!socket.waitForConnected(5000))
        return false;
    // User name and password are cut from the request line, and no Authorization header is sent in
    // their place.
    socket.write(QByteArray("DESCRIBE ") + url.toString(QUrl::RemoveUserInfo).toUtf8() +
        " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n");
    QByteArray answer;
    // The status line may arrive in pieces, so reading goes on to the first line end. The 5 s
    // limit applies to each wait, not to the whole answer.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer.startsWith("RTSP/1.0 200");
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("ZELTO_IN_NETNS") != "1") {
        // On success execv replaces this process, so the two lines after it run only when it
        // fails. Only argv[0] is handed on; other arguments are dropped.
        execv(ZELTO_IN_NETNS, std::vector<char*>{const_cast<char*>(ZELTO_IN_NETNS), argv[0], nullptr}.data());
        std::printf("cannot run in a private network namespace through %s\n", ZELTO_IN_NETNS);
        return 1;
    }
    bench::IsolateBenchProcess();
    // Declared before the database and so destroyed after it: the folder is removed once DB is
    // gone.
    QTemporaryDir sandbox;
    QCoreApplication app(argc, argv);
    DataPaths::setFolderOverride(sandbox.path());
    std::unique_ptr<RtspTestServer> rtsp = bench::StartPeer();
    if (!rtsp)
        return 1;
    FakeCameras cameras({QStringLiteral("--cameras=%1").arg(kCameras)}, rtsp->port());
    if (!cameras.ok()) {
        std::printf("the fake cameras did not start\n");
        return 1;
    }
    TCameraDatabase DB;
    if (!DB.CONNSqlLiteDB().ok()) {
        std::printf("cannot create the catalogue\n");
        return 1;
    }
    TCameraQuery query(DB);
    if (!query.open().ok())
        return 1;

    bool complete = true;
    const double discoveryMs = bench::MedianMs(kRuns, [&] {
        TOnvifDiscovery discovery;
        int found = 0;
        QObject::connect(&discovery, &TOnvifDiscovery::deviceFound, [&] { ++found; });
        // The old value of complete comes last, so every run really searches, and one failed run
        // leaves it false for good.
        complete = discovery.start() && WaitFor([&] { return found == kCameras; }, 10000) && complete;
    });
    const double oneMs = bench::MedianMs(
        kRuns, [&] { complete = Import(query, cameras, 1) && complete; }, [&] { EmptyCatalogue(query); });
    const double allMs = bench::MedianMs(
        kRuns, [&] { complete = Import(query, cameras, kCameras) && complete; }, [&] { EmptyCatalogue(query); });
    // These are the rows of the last import, so emptying must happen ahead of a run, not after it.
    // A row counts only if both addresses answer: with one dead sub stream among 16 cameras the
    // sum is 15 and the exit status 1.
    int playable = 0;
    for (int i = 0; i < query.recordCount(); ++i)
        playable += Describes(query.record(i).URL) && Describes(query.record(i).SUBSTREAM) ? 1 : 0;

    std::printf("discovery of %d cameras to the full list: median %.0f ms (aim 3000 ms)\n", kCameras, discoveryMs);
    std::printf("import of 1 camera: median %.0f ms\n", oneMs);
    std::printf("import of %d cameras: median %.0f ms (aim 5000 ms), %.1f times one camera\n", kCameras, allMs,
        oneMs > 0 ? allMs / oneMs : 0.0);
    std::printf("rows whose main and sub stream answer DESCRIBE: %d of %d\n", playable, query.recordCount());
    if (!complete || playable != kCameras) {
        std::printf("INCOMPLETE: a run did not find or add every camera\n");
        return 1;
    }
    return 0;
}
