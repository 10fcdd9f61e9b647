#pragma once

class Tfrmzeltoplayer;

namespace zelto {

// When the X server goes away (a logout, a display closed), Qt's X11 platform ends the process with
// exit(1) from inside its event handling, with the players' threads still running. From then on such
// an exit first closes the window as a termination signal does (settings written, recordings
// finished, walls stored, players ended), asking nobody, and the process then ends with status 1
// without running the library destructors that the broken connection leaves nothing to do for.
// An exit after the window is gone (the end of main) is left alone.
void CloseInOrderWhenTheDisplayGoes(Tfrmzeltoplayer* window);

} // namespace zelto
