/*
 * Plays one file or stream in a real X11 window for four seconds and prints states, progress,
 * errors and log lines to be read by eye; nothing is asserted. The address is the first argument,
 * or the "hd" stream of the local test server when there is none.
 */
#include <clocale>
#include <cstdio>
#include <thread>
#include "tests/player/loggingplayer.h"
#include "tests/player/nativetestwindow.h"
#include "tests/support/rtsptestserver.h"
int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    RtspTestServer srv;
    NativeTestWindow win;
    int before = win.mappedTopLevelCount();
    {
    // The inner scope destroys the player before the window it draws in and the server it reads
    // from.
    LoggingPlayer p;
    
    p.OnProgress([](TMPVBasePlayer* q, double c, double t){ std::printf("PROG %.3f %.3f\n", c, t); });
    p.OnStateChged([](TMPVBasePlayer*, TMPVPlayerState s){ std::printf("STATE %d\n", (int)s); });
    p.OnErrorMessage([](TMPVBasePlayer*, const std::string& a, int l, const std::string& m){ std::printf("ERR %s %d %s", a.c_str(), l, m.c_str()); });
    int r = p.InitPlayer(win.handle(), "", "", "", false, 0.5, nullptr, nullptr);
    std::printf("init=%d\n", r);
    p.OpenFile(argc > 1 ? argv[1] : srv.url("hd"), true);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    std::string vo; p.GetPropertyString("current-vo", vo, true);
    std::printf("current-vo=%s toplevel before=%d now=%d state=%d file=%s len=%f cur=%f w=%ld\n", vo.c_str(), before, win.mappedTopLevelCount(), p.GetState(), p.FileName().c_str(), p.TotalSeconds(), p.CurrentSeconds(), (long)p.VideoWidth());
    for (auto& l : p.ErrorLines()) std::printf("LOGERR %s\n", l.c_str());
    // Property change lines are left out because they would swamp the rest.
    for (auto& l : p.LogLines()) if (l.find("PropChg")==std::string::npos) std::printf("LOG %s", (l + "\n").c_str());
    p.Stop();
    }
}
