#pragma once

class Tfrmzeltoplayer;

namespace zelto {

// When the X server goes away (a logout, a display closed), Qt's X11 platform ends the process with
// exit(1) from inside its event handling, with the players' threads still running. From then on such
// an exit first keeps what the window's close keeps (settings written, recordings finished, walls
// stored, the catalogue closed), asking nobody, and the process then ends with status 1 at once:
// neither the players nor the library destructors run, which the broken connection would crash.
// An exit after the window is gone (the end of main) is left alone.
void CloseInOrderWhenTheDisplayGoes(Tfrmzeltoplayer* window);

} // namespace zelto
